#pragma once

#include <QList>

#include <memory>
#include <span>

// Band levels of a block of mono samples on a logarithmic frequency scale, for the spectrum and
// circular visualizers.
//
// compute() takes N, the largest power of two not above the sample count (at least 64, at most 2^24),
// windows the first N samples with the normalised Hann window w[j] = 0.8165 (1 - cos(2πj/N)),
// transforms them (RealFft, single precision) and reads the bin magnitudes m[b] = 4 |X[b]| / N for
// bins 1 … N/2 - 1. Band i of n covers bins ⌊H^(i/n)⌋ … ⌊H^((i+1)/n)⌋ - 1 with H = N/2, held to at
// least one bin and to bins 1 … H - 1 (see bandBins()); its level is 4 √(mean magnitude). Levels are
// never negative and have no upper bound (a loud tone reads well above 1). compute() keeps no state
// and may run on any thread.
//
// A view that computes thirty times a second uses a Workspace instead: it keeps the transform's
// tables and arrays, the window and the band edges between calls, so a frame allocates nothing and
// computes no trigonometry. Its levels are the same as compute()'s.
namespace SpectrumComputer {

// A band's bins, [start, end).
struct BinRange {
    int start = 0;
    int end = 0;
    bool operator==(const BinRange &) const = default;
};

// Exactly bandCount levels, lowest frequency first; zeros for fewer than 64 samples.
QList<float> compute(const QList<float> &samples, qsizetype bandCount);

// The working memory of compute(), kept from one call to the next. One thread at a time.
class Workspace {
public:
    Workspace();
    ~Workspace();
    Workspace(const Workspace &) = delete;
    Workspace &operator=(const Workspace &) = delete;

    // compute(samples, bandCount) into levels, which is resized to bandCount. Allocates only when the
    // transform size or the band count differs from the previous call's.
    void compute(std::span<const float> samples, qsizetype bandCount, QList<float> &levels);

private:
    struct Buffers;
    // Makes the transform and the window of 2^log2 points, unless they are there.
    void prepare(int log2, qsizetype bandCount);

    std::unique_ptr<Buffers> m_buffers;
};

// The bins of each band for a transform with binCount (= H) bins.
QList<BinRange> bandBins(int binCount, qsizetype bandCount);

} // namespace SpectrumComputer
