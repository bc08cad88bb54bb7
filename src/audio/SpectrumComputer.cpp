#include "audio/SpectrumComputer.h"

#include "audio/RealFft.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace {

constexpr int kMinimumLog2 = 6; // 64 points
constexpr int kMaximumLog2 = 24;

// The transform size for a block of `count` samples: the largest power of two not above it, held to
// the largest size; -1 below the smallest.
int transformLog2(qsizetype count)
{
    if (count < (1 << kMinimumLog2))
        return -1;
    return std::min(int(std::bit_width(quint64(count))) - 1, kMaximumLog2);
}

// The normalised Hann window of `size` points.
std::vector<float> hannWindow(int size)
{
    std::vector<float> window(static_cast<size_t>(size));
    const float twoPiOverN = 2.0f * std::numbers::pi_v<float> / float(size);
    for (int j = 0; j < size; ++j)
        window[size_t(j)] = 0.8165f * (1.0f - std::cos(twoPiOverN * float(j)));
    return window;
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
    std::optional<RealFft> transform; // of 2^log2 points, under the normalised Hann window
    QList<BinRange> ranges;           // the bands' bins for `log2` and ranges.size() bands
};

Workspace::Workspace() : m_buffers(std::make_unique<Buffers>()) {}

Workspace::~Workspace() = default;

void Workspace::prepare(int log2, qsizetype bandCount)
{
    Buffers &b = *m_buffers;
    const int size = 1 << log2;
    const int bins = size / 2;
    if (b.log2 != log2) {
        b.transform.emplace(hannWindow(size));
        b.ranges.clear();
        b.log2 = log2;
    }
    if (b.ranges.size() != bandCount)
        b.ranges = bandBins(bins, bandCount);
}

void Workspace::compute(std::span<const float> samples, qsizetype bandCount, QList<float> &levels)
{
    levels.resize(std::max<qsizetype>(bandCount, 0));
    std::fill(levels.begin(), levels.end(), 0.0f);
    const int log2 = transformLog2(qsizetype(samples.size()));
    if (log2 < 0 || levels.isEmpty())
        return;
    prepare(log2, levels.size());
    Buffers &b = *m_buffers;
    // m[b] = 4 |X[b]| / N, b = 0 … N/2 - 1
    const float scale = 4.0f / float(b.transform->size());
    const std::span<const float> magnitudes = b.transform->magnitudes(samples, scale);
    const BinRange *ranges = b.ranges.constData();
    float *level = levels.data(); // detached once, not at every band
    for (qsizetype i = 0; i < levels.size(); ++i) {
        const BinRange range = ranges[i];
        if (range.end <= range.start)
            continue;
        float sum = 0;
        for (int bin = range.start; bin < range.end; ++bin)
            sum += magnitudes[size_t(bin)];
        level[i] = 4.0f * std::sqrt(sum / float(range.end - range.start));
    }
}

} // namespace SpectrumComputer
