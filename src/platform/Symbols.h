#pragma once

#include "platform/SystemColors.h"

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QString>
#include <QStringList>

class QPainter;
class QRectF;

// Symbol images by name ("play.fill", "xmark.circle.fill", "music.note", ...), monochrome and tinted
// with one colour, drawn at any size.
//
// Each name maps to a freedesktop icon name. When the desktop's icon theme has the symbolic variant
// of that icon ("<name>-symbolic"), it is used, recoloured. Otherwise the symbol is drawn here, so
// every symbol shows even with no icon theme at all. Drawn names are composed: a base glyph, an
// optional ".fill" (solid shape), ".circle" / ".circle.fill" (enclosed in a ring or knocked out of a
// disc) and ".badge.<glyph>" (a small glyph at the lower right). An unknown name draws a small
// rounded square, never nothing.
namespace Symbols {

// An icon that draws the symbol in `color` at whatever size it is asked for; the disabled mode fades it.
QIcon icon(const QString &name, const QColor &color);

// The same, with the colour taken from the application palette each time it is drawn, so it follows
// dark and light palettes.
QIcon icon(const QString &name, SystemColor color = SystemColor::Primary);

// The symbol drawn into a transparent image of `pixelSize` device pixels.
QImage image(const QString &name, QSize pixelSize, const QColor &color);

// Draws the symbol centred in `rect`, as large as fits.
void paint(QPainter &painter, const QRectF &rect, const QString &name, const QColor &color);

// The freedesktop icon name tried first, or empty when the theme is never asked.
QString themeIconName(const QString &name);

// True when the name is drawn from its own glyph rather than the unknown-name placeholder.
bool isKnown(const QString &name);

// Every name of the table, for previews and tests.
QStringList knownNames();

// Whether the icon theme is consulted at all (on by default; off draws every symbol here).
void setThemeIconsEnabled(bool enabled);

} // namespace Symbols
