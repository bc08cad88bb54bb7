#pragma once

#include <QColor>
#include <QString>

class QPainter;

// The drawn symbol glyphs behind Symbols. Each glyph is drawn in a 24 x 24 box (the painter is already
// scaled to it) in one colour, as an outline or, with `fill`, as a solid shape. Glyphs may punch holes
// with the Clear composition mode, so they are drawn into a layer of their own.
namespace SymbolGlyphs {

// Draws the glyph of a base name ("play", "person.2", "music.note.house"); false when there is none.
bool draw(QPainter &painter, const QString &base, bool fill, const QColor &color);

bool has(const QString &base);

// Every base name, in table order.
QStringList names();

} // namespace SymbolGlyphs
