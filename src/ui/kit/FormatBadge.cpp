/*
 * Builds the badge from a ChipLabel look: a caption font made bold and monospaced, the format's
 * own colour, and fixed spacing.
 */
#include "ui/kit/FormatBadge.h"

#include "platform/TextStyles.h"
#include "ui/kit/DisplayRules.h"

FormatBadge::FormatBadge(const QString &format, QWidget *parent)
    : ChipLabel(format,
                Look{TextStyles::font(TextStyle::Caption2, TextStyles::Monospaced | TextStyles::Bold),
                     DisplayRules::formatColor(format), 0.15, 5, 1, 3},
                parent)
{
}
