/*
 * Holds the process-wide DR comparison maker in a function-local static, which the setter
 * overwrites and the getter returns by reference.
 */
#include "ui/editions/EditionViews.h"

namespace EditionViews {

namespace {

DRComparisonMaker &drComparison()
{
    static DRComparisonMaker maker;
    return maker;
}

} // namespace

void setDRComparisonMaker(DRComparisonMaker maker)
{
    drComparison() = std::move(maker);
}

const DRComparisonMaker &drComparisonMaker()
{
    return drComparison();
}

} // namespace EditionViews
