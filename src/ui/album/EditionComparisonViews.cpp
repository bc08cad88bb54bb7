/*
 * Keeps the process-wide maker in a function-local static, so it exists from first use and
 * setMaker replaces it in place.
 */
#include "ui/album/EditionComparisonViews.h"

namespace {

EditionComparisonViews::Maker &installed()
{
    static EditionComparisonViews::Maker maker;
    return maker;
}

} // namespace

void EditionComparisonViews::setMaker(Maker maker)
{
    installed() = std::move(maker);
}

const EditionComparisonViews::Maker &EditionComparisonViews::maker()
{
    return installed();
}
