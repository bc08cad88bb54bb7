#include "audio/RealFft.h"

#include <bit>
#include <cmath>
#include <numbers>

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

} // namespace

RealFft::RealFft(std::span<const float> window)
    : m_half(int(window.size() / 2))
    , m_order(size_t(m_half))
    , m_windowRe(size_t(m_half))
    , m_windowIm(size_t(m_half))
    , m_re(size_t(m_half))
    , m_im(size_t(m_half))
    , m_stageRe(size_t(m_half))
    , m_stageIm(size_t(m_half))
    , m_unfoldRe(size_t(m_half))
    , m_unfoldIm(size_t(m_half))
{
    const int bits = std::countr_zero(uint32_t(m_half));
    for (uint32_t k = 0; k < uint32_t(m_half); ++k) {
        uint32_t reversed = 0;
        for (int bit = 0; bit < bits; ++bit)
            reversed |= (k >> bit & 1u) << (bits - 1 - bit);
        m_order[k] = reversed;
        m_windowRe[k] = window[2 * reversed];
        m_windowIm[k] = window[2 * reversed + 1];
    }
    using std::numbers::pi;
    for (int half = 1; half < m_half; half *= 2) {
        for (int k = 0; k < half; ++k) {
            const double angle = -pi * double(k) / double(half);
            m_stageRe[size_t(half + k)] = float(std::cos(angle));
            m_stageIm[size_t(half + k)] = float(std::sin(angle));
        }
    }
    for (int b = 0; b < m_half; ++b) {
        const double angle = -pi * double(b) / double(m_half);
        m_unfoldRe[size_t(b)] = float(std::cos(angle));
        m_unfoldIm[size_t(b)] = float(std::sin(angle));
    }
}

void RealFft::magnitudes(std::span<const float> samples, float scale, std::span<float> out)
{
    load(samples.data());
    butterflies();
    unfold(scale, out.data());
}

void RealFft::load(const float *samples)
{
    const uint32_t *__restrict order = m_order.data();
    const float *__restrict windowRe = m_windowRe.data();
    const float *__restrict windowIm = m_windowIm.data();
    float *__restrict re = m_re.data();
    float *__restrict im = m_im.data();
    for (int k = 0; k < m_half; ++k) {
        const uint32_t j = 2 * order[k];
        re[k] = samples[j] * windowRe[k];
        im[k] = samples[j + 1] * windowIm[k];
    }
}

void RealFft::butterflies()
{
    float *re = m_re.data();
    float *im = m_im.data();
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
        butterflyPassPair(re, im, m_stageRe.data(), m_stageIm.data(), m_half, half);
    if (half < m_half)
        butterflyPass(re, im, m_stageRe.data() + half, m_stageIm.data() + half, m_half, half);
}

// With Z the transform of the N/2 complex values, bin b of the real block is
// X[b] = (Z[b] + conj Z[N/2 − b]) / 2 − i·e^(−2πi·b/N) · (Z[b] − conj Z[N/2 − b]) / 2.
void RealFft::unfold(float scale, float *out) const
{
    const float *__restrict re = m_re.data();
    const float *__restrict im = m_im.data();
    const float *__restrict unfoldRe = m_unfoldRe.data();
    const float *__restrict unfoldIm = m_unfoldIm.data();
    out[0] = scale * std::abs(re[0] + im[0]);
    const float halfScale = 0.5f * scale; // the sums below are twice the terms
    for (int b = 1; b < m_half; ++b) {
        const float mirrorRe = re[m_half - b];
        const float mirrorIm = -im[m_half - b];
        const float evenRe = re[b] + mirrorRe;
        const float evenIm = im[b] + mirrorIm;
        const float oddRe = im[b] - mirrorIm;
        const float oddIm = mirrorRe - re[b];
        const float xRe = evenRe + unfoldRe[b] * oddRe - unfoldIm[b] * oddIm;
        const float xIm = evenIm + unfoldRe[b] * oddIm + unfoldIm[b] * oddRe;
        out[b] = halfScale * std::sqrt(xRe * xRe + xIm * xIm);
    }
}
