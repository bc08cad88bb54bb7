#include "ui/kit/LineRoom.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHash>

#include <algorithm>
#include <cmath>

namespace {

// The capitals whose accents reach highest in common Latin fonts: ring, acute, circumflex, tilde, diaeresis.
constexpr char16_t kAccentedCapitals[] = u"ÅÁÂÃÄÉÊËÍÎÏÑÓÔÕÖÚÛÜÝŸŠŽĆČŘŁ";

// How far above the baseline the tallest accented capital reaches, in logical pixels, drawn at `scale`
// device pixels to the pixel.
qreal accentTop(const QFont &font, int scale)
{
    QFont scaled(font);
    if (font.pixelSize() > 0)
        scaled.setPixelSize(font.pixelSize() * scale);
    else
        scaled.setPointSizeF(font.pointSizeF() * scale);
    const QFontMetricsF metrics(scaled);
    qreal top = 0;
    for (const char16_t capital : kAccentedCapitals) {
        if (capital != u'\0')
            top = std::max(top, -metrics.boundingRect(QChar(capital)).top());
    }
    return top / scale;
}

} // namespace

namespace LineRoom {

int ascent(const QFont &font)
{
    // Painting asks for every line it draws; the answer depends on the font alone. GUI thread only.
    static QHash<QString, int> known;
    const QString key = font.key();
    if (const auto found = known.constFind(key); found != known.constEnd())
        return *found;
    // Hinting places an accent's top on a whole device pixel, so its height in logical pixels differs with
    // the scale the line is drawn at: the line takes the tallest of the common scales.
    qreal top = 0;
    for (const int scale : {1, 2, 3})
        top = std::max(top, accentTop(font, scale));
    const int measured = std::max(QFontMetrics(font).ascent(), int(std::ceil(top)));
    known.insert(key, measured);
    return measured;
}

int height(const QFont &font)
{
    return ascent(font) + QFontMetrics(font).descent();
}

int extraAscent(const QFont &font)
{
    return ascent(font) - QFontMetrics(font).ascent();
}

QRect drawingRect(const QRect &area, Qt::Alignment alignment, const QFont &font)
{
    const int lineHeight = height(font);
    // Centred; in an area too low for the line, what does not fit is shared above and below.
    int lineTop = area.top() + int(std::floor((area.height() - lineHeight) / 2.0));
    if (alignment & Qt::AlignTop)
        lineTop = area.top();
    else if (alignment & Qt::AlignBottom)
        lineTop = area.top() + area.height() - lineHeight;
    const QFontMetrics metrics(font);
    return QRect(area.left(), lineTop + extraAscent(font), area.width(), metrics.height());
}

} // namespace LineRoom
