/*
 * Builds the capsule from a ChipLabel look, with a size 8 system font at black weight and the
 * given colour.
 */
#include "ui/kit/MarkerCapsule.h"

#include "platform/TextStyles.h"

namespace {

QFont heavy()
{
    QFont font = TextStyles::systemFont(8);
    font.setWeight(QFont::Black);
    return font;
}

} // namespace

MarkerCapsule::MarkerCapsule(const QString &text, SystemColor color, QWidget *parent)
    : ChipLabel(text, Look{heavy(), color, 0.15, 4, 1, -1}, parent)
{
}
