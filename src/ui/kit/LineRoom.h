#pragma once

#include <QFont>
#include <QRect>

// The room one line of text takes in a font. A font's ascent covers its capitals and ascenders, but in many
// fonts (DejaVu Sans among them) not the accents over capitals ("Í", "Å"), which reach a pixel or two above
// it, or more at a larger scale; a line sized and placed by the ascent alone loses their tops to the clip.
// These measures take the top of the tallest accented capital instead, so every letter of a line shows
// whole. Logical pixels, whole numbers, as QFontMetrics gives them.
namespace LineRoom {

// From the top of a line to its baseline: the larger of the font's ascent and the height of its tallest
// accented capital above the baseline.
int ascent(const QFont &font);
// ascent() plus the font's descent: the height one line needs.
int height(const QFont &font);
// How much more than QFontMetrics::ascent() a line needs above its baseline (0 for a font whose ascent
// covers its accents).
int extraAscent(const QFont &font);

// The rectangle to hand Qt's text drawing (QStyle::drawItemText, QPainter::drawText with Qt::AlignTop and
// Qt::TextDontClip, since the accents reach above it) so that one line placed in `area` by the vertical part
// of `alignment` keeps its accents inside `area` whenever `area` is height() high or more: a rectangle as
// high as the font's own line, whose baseline lies ascent() below the top of the line.
QRect drawingRect(const QRect &area, Qt::Alignment alignment, const QFont &font);

} // namespace LineRoom
