#include "audio/SpectrumComputer.h"
#include "core/WorkPool.h"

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
#include <vector>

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
        workPool()->start([this, log2] { make(log2); });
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

// The transform size for a block of `count` samples: the largest power of two not above it, held to
// the largest plan size; -1 below the smallest.
int transformLog2(qsizetype count)
{
    if (count < (1 << kMinimumLog2))
        return -1;
    int log2 = std::min(int(std::log2(float(count))), kMaximumLog2);
    while ((qsizetype(1) << log2) > count) // float rounding just below a power of two
        --log2;
    return log2;
}

// The plan of a 2^log2-point transform, or none while the GUI thread waits for a worker to make it.
fftwf_plan planFor(int log2)
{
    PlanCache &cache = PlanCache::instance();
    if (fftwf_plan plan = cache.ready(log2))
        return plan;
    if (onGuiThread()) {
        cache.requestInBackground(log2);
        return nullptr;
    }
    return cache.make(log2);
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
    QList<float> levels;
    Workspace().compute(samples, bandCount, levels);
    return levels;
}

struct Workspace::Buffers {
    int log2 = -1;
    std::unique_ptr<float, FftwFree> in;
    std::unique_ptr<fftwf_complex, FftwFree> out;
    std::vector<float> window;     // the normalised Hann window of 2^log2 points
    std::vector<float> magnitudes; // m[b] = 4 |X[b]| / N, b = 0 … N/2 - 1
    QList<BinRange> ranges;        // the bands' bins for `log2` and ranges.size() bands
};

Workspace::Workspace() : m_buffers(std::make_unique<Buffers>()) {}

Workspace::~Workspace() = default;

void Workspace::prepare(int log2, qsizetype bandCount)
{
    Buffers &b = *m_buffers;
    const int size = 1 << log2;
    const int bins = size / 2;
    if (b.log2 != log2) {
        b.in.reset(fftwf_alloc_real(size_t(size)));
        b.out.reset(fftwf_alloc_complex(size_t(bins + 1)));
        b.window.resize(size_t(size));
        const float twoPiOverN = 2.0f * std::numbers::pi_v<float> / float(size);
        for (int j = 0; j < size; ++j)
            b.window[size_t(j)] = 0.8165f * (1.0f - std::cos(twoPiOverN * float(j)));
        b.magnitudes.resize(size_t(bins));
        b.ranges.clear();
        b.log2 = log2;
    }
    if (b.ranges.size() != bandCount)
        b.ranges = bandBins(bins, bandCount);
}

bool Workspace::compute(std::span<const float> samples, qsizetype bandCount, QList<float> &levels)
{
    levels.resize(std::max<qsizetype>(bandCount, 0));
    std::fill(levels.begin(), levels.end(), 0.0f);
    const int log2 = transformLog2(qsizetype(samples.size()));
    if (log2 < 0 || levels.isEmpty())
        return true;
    const fftwf_plan plan = planFor(log2);
    if (!plan)
        return false;
    prepare(log2, levels.size());
    Buffers &b = *m_buffers;
    const int size = 1 << log2;
    float *in = b.in.get();
    for (int j = 0; j < size; ++j)
        in[j] = samples[size_t(j)] * b.window[size_t(j)];
    fftwf_execute_dft_r2c(plan, in, b.out.get());
    const float scale = 4.0f / float(size);
    const fftwf_complex *out = b.out.get();
    for (size_t bin = 0; bin < b.magnitudes.size(); ++bin)
        b.magnitudes[bin] = std::sqrt(out[bin][0] * out[bin][0] + out[bin][1] * out[bin][1]) * scale;
    for (qsizetype i = 0; i < levels.size(); ++i) {
        const BinRange range = b.ranges[i];
        if (range.end <= range.start)
            continue;
        float sum = 0;
        for (int bin = range.start; bin < range.end; ++bin)
            sum += b.magnitudes[size_t(bin)];
        levels[i] = 4.0f * std::sqrt(sum / float(range.end - range.start));
    }
    return true;
}

void preparePlans()
{
    for (int log2 = kMinimumLog2; log2 <= kFeedLog2; ++log2)
        PlanCache::instance().make(log2);
}

} // namespace SpectrumComputer
