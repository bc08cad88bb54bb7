/*
 * Keeps the two installed makers in function-local statics, built on first use, so each setter and
 * getter pair shares one instance for the whole process.
 */
#include "ui/tracks/EditionViews.h"

namespace EditionViews {

namespace {

DRComparisonMaker &drComparison()
{
    static DRComparisonMaker maker;
    return maker;
}

TrackDetailMaker &trackDetail()
{
    static TrackDetailMaker maker;
    return maker;
}

} // namespace

void setDRComparisonMaker(DRComparisonMaker maker)
{
    drComparison() = std::move(maker);
}

void setTrackDetailMaker(TrackDetailMaker maker)
{
    trackDetail() = std::move(maker);
}

const DRComparisonMaker &drComparisonMaker()
{
    return drComparison();
}

const TrackDetailMaker &trackDetailMaker()
{
    return trackDetail();
}

} // namespace EditionViews
