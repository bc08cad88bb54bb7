#include "audio/SpectrumComputer.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QThreadPool>

#include <fftw3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

constexpr int kMinimumLog2 = 6; // 64 points
constexpr int kFeedLog2 = 11;   // 2,048 points, the feed's window
constexpr int kMaximumLog2 = 24;

// One forward real transform plan per size 2^k, made once and kept for the run. FFTW's planner is
// not thread-safe, so plans are made under one lock; executing a plan on fresh arrays is.
class PlanCache {
public:
    static PlanCache &instance()
    {
        static PlanCache cache;
        return cache;
    }

    fftwf_plan ready(int log2) const { return m_plans[log2].load(std::memory_order_acquire); }

    fftwf_plan make(int log2)
    {
        QMutexLocker locker(&m_planning);
        if (fftwf_plan plan = ready(log2))
            return plan;
        const int size = 1 << log2;
        float *in = fftwf_alloc_real(size_t(size));
        fftwf_complex *out = fftwf_alloc_complex(size_t(size / 2 + 1));
        fftwf_plan plan = fftwf_plan_dft_r2c_1d(size, in, out, FFTW_MEASURE);
        fftwf_free(in);
        fftwf_free(out);
        m_plans[log2].store(plan, std::memory_order_release);
        return plan;
    }

    // Asks a worker thread for the plan, once.
    void requestInBackground(int log2)
    {
        if (m_requested[log2].exchange(true))
            return;
        QThreadPool::globalInstance()->start([this, log2] { make(log2); });
    }

private:
    std::array<std::atomic<fftwf_plan>, kMaximumLog2 + 1> m_plans{};
    std::array<std::atomic<bool>, kMaximumLog2 + 1> m_requested{};
    QMutex m_planning;
};

bool onGuiThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

struct FftwFree {
    void operator()(void *p) const { fftwf_free(p); }
};

// m[b] = 4 |X[b]| / N for b = 0 … N/2 - 1 of the Hann-windowed first N samples.
QList<float> binMagnitudes(const QList<float> &samples, int log2, fftwf_plan plan)
{
    const int size = 1 << log2;
    const int bins = size / 2;
    std::unique_ptr<float, FftwFree> in(fftwf_alloc_real(size_t(size)));
    std::unique_ptr<fftwf_complex, FftwFree> out(fftwf_alloc_complex(size_t(bins + 1)));
    const float twoPiOverN = 2.0f * std::numbers::pi_v<float> / float(size);
    for (int j = 0; j < size; ++j)
        in.get()[j] = samples[j] * (0.8165f * (1.0f - std::cos(twoPiOverN * float(j))));
    fftwf_execute_dft_r2c(plan, in.get(), out.get());
    QList<float> magnitudes(bins);
    const float scale = 4.0f / float(size);
    for (int b = 0; b < bins; ++b) {
        const float re = out.get()[b][0];
        const float im = out.get()[b][1];
        magnitudes[b] = std::sqrt(re * re + im * im) * scale;
    }
    return magnitudes;
}

} // namespace

namespace SpectrumComputer {

QList<BinRange> bandBins(int binCount, qsizetype bandCount)
{
    QList<BinRange> ranges(bandCount);
    const float h = float(binCount);
    for (qsizetype i = 0; i < bandCount; ++i) {
        const int a = int(powf(h, float(i) / float(bandCount)));
        const int c = int(powf(h, float(i + 1) / float(bandCount)));
        const int lo = std::max(a, 1);
        ranges[i].start = std::min(lo, binCount - 1);
        ranges[i].end = std::min(std::max(c, lo + 1), binCount);
    }
    return ranges;
}

QList<float> compute(const QList<float> &samples, qsizetype bandCount)
{
    QList<float> levels(std::max<qsizetype>(bandCount, 0), 0.0f);
    if (samples.size() < (1 << kMinimumLog2) || levels.isEmpty())
        return levels;
    int log2 = std::min(int(std::log2(float(samples.size()))), kMaximumLog2);
    while ((qsizetype(1) << log2) > samples.size()) // float rounding just below a power of two
        --log2;
    PlanCache &cache = PlanCache::instance();
    fftwf_plan plan = cache.ready(log2);
    if (!plan) {
        if (onGuiThread()) {
            cache.requestInBackground(log2);
            return levels;
        }
        plan = cache.make(log2);
        if (!plan)
            return levels;
    }
    const QList<float> magnitudes = binMagnitudes(samples, log2, plan);
    const QList<BinRange> ranges = bandBins(int(magnitudes.size()), levels.size());
    for (qsizetype i = 0; i < levels.size(); ++i) {
        const BinRange range = ranges[i];
        if (range.end <= range.start)
            continue;
        float sum = 0;
        for (int b = range.start; b < range.end; ++b)
            sum += magnitudes[b];
        levels[i] = 4.0f * std::sqrt(sum / float(range.end - range.start));
    }
    return levels;
}

void preparePlans()
{
    for (int log2 = kMinimumLog2; log2 <= kFeedLog2; ++log2)
        PlanCache::instance().make(log2);
}

} // namespace SpectrumComputer
