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
// transform is made; a call then allocates nothing and calls no trigonometry. A call finds its tables
// and arrays out of the cache (a view's frame comes after 33 ms of sleep), so they are few, small, read
// in order and kept together in one block of memory: the bit-reversed order is counted as the samples
// are read rather than looked up, and the unfolding takes each bin together with its mirror, so that
// it needs its twiddle factors for only the first half of the bins.
//
// Single precision: a bin's magnitude is within a few millionths (relative to the block's largest
// bin) of the exact transform's.
class RealFft {
public:
    // The transform of window.size() points, a power of two not below 8.
    explicit RealFft(std::span<const float> window);
    RealFft(const RealFft &) = delete;
    RealFft &operator=(const RealFft &) = delete;

    int size() const { return 2 * m_half; }

    // scale · |X[b]| for b = 0 … N/2 − 1, of at least N samples. The magnitudes are kept in the
    // transform's own working array (one array less for a call to find out of the cache), so they
    // hold until the next call.
    std::span<const float> magnitudes(std::span<const float> samples, float scale);

private:
    // Windows the samples into the complex values, in bit-reversed order.
    void load(const float *samples);
    void butterflies();
    // Writes the magnitudes over the real parts.
    void unfold(float scale);

    int m_half;                  // N/2, the length of the complex transform
    int m_bits;                  // log2(N/2)
    std::vector<float> m_memory; // every array below
    // Complex values k and k + N/4 (k < N/4) are made of samples 2·r … 2·r + 3, r being k with its
    // bits reversed; their window values are window[4k … 4k + 3].
    float *m_window;
    float *m_re;
    float *m_im;
    // The butterflies of span 2h multiply by e^(−iπk/h), k < h, kept at [h, 2h).
    float *m_stageRe;
    float *m_stageIm;
    // e^(−2πi·b/N), b ≤ N/4, which unfold the complex transform into the real block's bins.
    float *m_unfoldRe;
    float *m_unfoldIm;
};
