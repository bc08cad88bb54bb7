#include "audio/RealFft.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <utility>

namespace {

// One pass of butterflies of span 2·half over count values. The loop over k runs on contiguous
// arrays, so the compiler turns it into vector instructions.
void butterflyPass(float *__restrict re, float *__restrict im, const float *__restrict twiddleRe,
                   const float *__restrict twiddleIm, int count, int half)
{
    for (int start = 0; start < count; start += 2 * half) {
        float *__restrict aRe = re + start;
        float *__restrict aIm = im + start;
        float *__restrict bRe = aRe + half;
        float *__restrict bIm = aIm + half;
#pragma GCC ivdep // the two halves never overlap
        for (int k = 0; k < half; ++k) {
            const float tRe = bRe[k] * twiddleRe[k] - bIm[k] * twiddleIm[k];
            const float tIm = bRe[k] * twiddleIm[k] + bIm[k] * twiddleRe[k];
            bRe[k] = aRe[k] - tRe;
            bIm[k] = aIm[k] - tIm;
            aRe[k] += tRe;
            aIm[k] += tIm;
        }
    }
}

// Two passes in one: the butterflies of span 2·half and then those of span 4·half, over count
// values. Each group of four values at k, k + half, k + 2·half and k + 3·half is read and written
// once for both.
void butterflyPassPair(float *__restrict re, float *__restrict im, const float *__restrict stageRe,
                       const float *__restrict stageIm, int count, int half)
{
    const float *__restrict firstRe = stageRe + half; // e^(−iπk/half)
    const float *__restrict firstIm = stageIm + half;
    const float *__restrict secondRe = stageRe + 2 * half; // e^(−iπk/(2·half))
    const float *__restrict secondIm = stageIm + 2 * half;
    for (int start = 0; start < count; start += 4 * half) {
        float *__restrict aRe = re + start;
        float *__restrict aIm = im + start;
        float *__restrict bRe = aRe + half;
        float *__restrict bIm = aIm + half;
        float *__restrict cRe = bRe + half;
        float *__restrict cIm = bIm + half;
        float *__restrict dRe = cRe + half;
        float *__restrict dIm = cIm + half;
        // The four quarters never overlap; said outright, since the compiler would otherwise check
        // every pair of them before it used vector instructions, and gives up on that many checks.
#pragma GCC ivdep
        for (int k = 0; k < half; ++k) {
            const float wRe = firstRe[k], wIm = firstIm[k];
            const float tRe = bRe[k] * wRe - bIm[k] * wIm, tIm = bRe[k] * wIm + bIm[k] * wRe;
            const float uRe = dRe[k] * wRe - dIm[k] * wIm, uIm = dRe[k] * wIm + dIm[k] * wRe;
            const float a1Re = aRe[k] + tRe, a1Im = aIm[k] + tIm;
            const float b1Re = aRe[k] - tRe, b1Im = aIm[k] - tIm;
            const float c1Re = cRe[k] + uRe, c1Im = cIm[k] + uIm;
            const float d1Re = cRe[k] - uRe, d1Im = cIm[k] - uIm;
            // The second span pairs a with c under v, and b with d under v · e^(−iπ/2) = −i·v.
            const float vRe = secondRe[k], vIm = secondIm[k];
            const float pRe = c1Re * vRe - c1Im * vIm, pIm = c1Re * vIm + c1Im * vRe;
            // −i · (v · d1): the product's parts swap places, the new imaginary one negated.
            const float qRe = d1Re * vIm + d1Im * vRe, qIm = d1Im * vIm - d1Re * vRe;
            aRe[k] = a1Re + pRe;
            aIm[k] = a1Im + pIm;
            cRe[k] = a1Re - pRe;
            cIm[k] = a1Im - pIm;
            bRe[k] = b1Re + qRe;
            bIm[k] = b1Im + qIm;
            dRe[k] = b1Re - qRe;
            dIm[k] = b1Im - qIm;
        }
    }
}

// Where each array starts in the block: on a cache line of its own.
size_t lineRounded(size_t floats)
{
    return (floats + 15) / 16 * 16;
}

// k with its lowest `bits` bits reversed.
uint32_t reversed(uint32_t k, int bits)
{
    uint32_t result = 0;
    for (int bit = 0; bit < bits; ++bit)
        result |= (k >> bit & 1u) << (bits - 1 - bit);
    return result;
}

} // namespace

RealFft::RealFft(std::span<const float> window)
    : m_half(int(window.size() / 2)), m_bits(std::countr_zero(uint32_t(m_half)))
{
    const auto half = size_t(m_half);
    const size_t windowFloats = lineRounded(2 * half);
    const size_t halfFloats = lineRounded(half);
    const size_t unfoldFloats = lineRounded(half / 2 + 1);
    m_memory.assign(windowFloats + 4 * halfFloats + 2 * unfoldFloats, 0.0f);
    float *next = m_memory.data();
    const auto take = [&next](size_t floats) { return std::exchange(next, next + floats); };
    m_window = take(windowFloats);
    m_re = take(halfFloats);
    m_im = take(halfFloats);
    m_stageRe = take(halfFloats);
    m_stageIm = take(halfFloats);
    m_unfoldRe = take(unfoldFloats);
    m_unfoldIm = take(unfoldFloats);

    for (uint32_t k = 0; k < half / 2; ++k) {
        const uint32_t first = 2 * reversed(k, m_bits);
        for (uint32_t i = 0; i < 4; ++i)
            m_window[4 * k + i] = window[first + i];
    }
    using std::numbers::pi;
    for (int h = 1; h < m_half; h *= 2) {
        for (int k = 0; k < h; ++k) {
            const double angle = -pi * double(k) / double(h);
            m_stageRe[size_t(h + k)] = float(std::cos(angle));
            m_stageIm[size_t(h + k)] = float(std::sin(angle));
        }
    }
    for (size_t b = 0; b <= half / 2; ++b) {
        const double angle = -pi * double(b) / double(m_half);
        m_unfoldRe[b] = float(std::cos(angle));
        m_unfoldIm[b] = float(std::sin(angle));
    }
}

std::span<const float> RealFft::magnitudes(std::span<const float> samples, float scale)
{
    load(samples.data());
    butterflies();
    unfold(scale);
    return {m_re, size_t(m_half)};
}

void RealFft::load(const float *samples)
{
    const float *__restrict window = m_window;
    float *__restrict re = m_re;
    float *__restrict im = m_im;
    const int quarter = m_half / 2;
    // k < N/4 has its top bit clear, so its reversal r is even, and k + N/4 reverses to r + 1: the two
    // values are four samples in a row.
    uint32_t r = 0;
    for (int k = 0; k < quarter; ++k) {
        if (k > 0) {
            // From k − 1 to k the lowest t + 1 bits flip (t trailing zeros of k); reversed, the top ones.
            const int t = std::countr_zero(uint32_t(k));
            r ^= ((2u << t) - 1) << (m_bits - 1 - t);
        }
        const float *from = samples + 2 * r;
        const float *weight = window + 4 * k;
        re[k] = from[0] * weight[0];
        im[k] = from[1] * weight[1];
        re[k + quarter] = from[2] * weight[2];
        im[k + quarter] = from[3] * weight[3];
    }
}

void RealFft::butterflies()
{
    float *re = m_re;
    float *im = m_im;
    // Spans 2 and 4 together: their twiddles are 1 and −i, so no multiplication is needed.
    for (int s = 0; s < m_half; s += 4) {
        const float sumRe = re[s] + re[s + 1], sumIm = im[s] + im[s + 1];
        const float diffRe = re[s] - re[s + 1], diffIm = im[s] - im[s + 1];
        const float sum2Re = re[s + 2] + re[s + 3], sum2Im = im[s + 2] + im[s + 3];
        const float diff2Re = re[s + 2] - re[s + 3], diff2Im = im[s + 2] - im[s + 3];
        re[s] = sumRe + sum2Re;
        im[s] = sumIm + sum2Im;
        re[s + 2] = sumRe - sum2Re;
        im[s + 2] = sumIm - sum2Im;
        // −i · diff2 = (diff2Im, −diff2Re)
        re[s + 1] = diffRe + diff2Im;
        im[s + 1] = diffIm - diff2Re;
        re[s + 3] = diffRe - diff2Im;
        im[s + 3] = diffIm + diff2Re;
    }
    int half = 4;
    for (; 2 * half < m_half; half *= 4)
        butterflyPassPair(re, im, m_stageRe, m_stageIm, m_half, half);
    if (half < m_half)
        butterflyPass(re, im, m_stageRe + half, m_stageIm + half, m_half, half);
}

// With Z the transform of the N/2 complex values, bin b of the real block is
// X[b] = (Z[b] + conj Z[N/2 − b]) / 2 − i·e^(−2πi·b/N) · (Z[b] − conj Z[N/2 − b]) / 2.
// Bin N/2 − b is made of the same two values: with E = Z[b] + conj Z[N/2 − b],
// O = −i·(Z[b] − conj Z[N/2 − b]) and P = e^(−2πi·b/N)·O, 2·X[b] = E + P and, as the mirror's E and O
// are the conjugates and its twiddle factor is −conj e^(−2πi·b/N), 2·X[N/2 − b] = conj (E − P).
void RealFft::unfold(float scale)
{
    float *re = m_re;
    const float *im = m_im;
    float *out = m_re;
    const float *__restrict unfoldRe = m_unfoldRe;
    const float *__restrict unfoldIm = m_unfoldIm;
    const int quarter = m_half / 2;
    out[0] = scale * std::abs(re[0] + im[0]);
    const float halfScale = 0.5f * scale; // the sums below are twice the terms
    const int half = m_half;
    // Bins b and N/2 − b are written over the two values they are made of, once both are read; no
    // other pair reads those two.
#pragma GCC ivdep
    for (int b = 1; b < quarter; ++b) {
        const int m = half - b;
        const float evenRe = re[b] + re[m];
        const float evenIm = im[b] - im[m];
        const float oddRe = im[b] + im[m];
        const float oddIm = re[m] - re[b];
        const float pRe = unfoldRe[b] * oddRe - unfoldIm[b] * oddIm;
        const float pIm = unfoldRe[b] * oddIm + unfoldIm[b] * oddRe;
        const float xRe = evenRe + pRe, xIm = evenIm + pIm;
        const float yRe = evenRe - pRe, yIm = evenIm - pIm;
        out[b] = halfScale * std::sqrt(xRe * xRe + xIm * xIm);
        out[m] = halfScale * std::sqrt(yRe * yRe + yIm * yIm);
    }
    // Bin N/4 is its own mirror: Z[N/4] alone, under e^(−iπ/2).
    const float evenRe = 2 * re[quarter];
    const float oddRe = 2 * im[quarter];
    const float xRe = evenRe + unfoldRe[quarter] * oddRe;
    const float xIm = unfoldIm[quarter] * oddRe;
    out[quarter] = halfScale * std::sqrt(xRe * xRe + xIm * xIm);
}
