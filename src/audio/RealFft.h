#pragma once

#include <cstdint>
#include <span>
#include <vector>

// The discrete Fourier transform X[b] = Σ x[j] e^(−2πi·j·b/N) of a windowed block of N = 2^k real
// samples, x[j] = samples[j] · window[j] (k ≥ 3), reduced to the magnitudes of its bins 0 … N/2 − 1.
//
// The block is taken as N/2 complex values (even samples real, odd samples imaginary), transformed
// in place by a radix-2 decimation in time and unfolded into the real block's bins. The window, kept
// in the order the transform reads the samples, and every twiddle factor are computed once, when the
// transform is made; a call then allocates nothing and calls no trigonometry. Its tables and arrays
// are small and mostly read in order, so a call that finds them out of the cache (a view's frame
// after 33 ms of sleep) stays cheap.
//
// Single precision: a bin's magnitude is within a few millionths (relative to the block's largest
// bin) of the exact transform's.
class RealFft {
public:
    // The transform of window.size() points, a power of two not below 8.
    explicit RealFft(std::span<const float> window);

    int size() const { return 2 * m_half; }

    // out[b] = scale · |X[b]| for b = 0 … N/2 − 1. samples holds at least N values, out N/2.
    void magnitudes(std::span<const float> samples, float scale, std::span<float> out);

private:
    // Windows the samples into the complex values, in bit-reversed order.
    void load(const float *samples);
    void butterflies();
    void unfold(float scale, float *out) const;

    int m_half; // N/2, the length of the complex transform
    // Complex value k is made of samples 2·order[k] and 2·order[k] + 1, order[k] being k with its
    // bits reversed, and of their window values windowRe[k] and windowIm[k].
    std::vector<uint32_t> m_order;
    std::vector<float> m_windowRe;
    std::vector<float> m_windowIm;
    std::vector<float> m_re;
    std::vector<float> m_im;
    // The butterflies of span 2h multiply by e^(−iπk/h), k < h, kept at [h, 2h).
    std::vector<float> m_stageRe;
    std::vector<float> m_stageIm;
    // e^(−2πi·b/N), b < N/2, which unfold the complex transform into the real block's bins.
    std::vector<float> m_unfoldRe;
    std::vector<float> m_unfoldIm;
};
