#pragma once

#include <QFont>
#include <QString>

#include <memory>

class QPaintDevice;
class QPainter;
class QRectF;
class QTextLayout;

// A text laid out once for a font and a width, painted as often as needed. paint() gives the pixels that
// QPainter::drawText(area, alignment | Qt::AlignVCenter | Qt::TextWordWrap, text) gives on the same device:
// the lines are broken, placed on whole pixels and aligned the way drawText does it. Where drawText would
// clip (the text does not fit the area), or the layout cannot match it (right-to-left layout direction,
// length variants), paint() calls drawText itself; so a text is shown alike whichever way it is painted.
//
// The layout is kept for the font as it resolves on the device it was made for; remake it when the text,
// the font, the width or the device's font changes (matches() tells). GUI thread only.
class WrappedText {
public:
    WrappedText(const QString &text, const QFont &font, int width, Qt::Alignment alignment,
                const QPaintDevice *device);
    ~WrappedText();
    WrappedText(WrappedText &&) noexcept;
    WrappedText &operator=(WrappedText &&) noexcept;

    // Whether this layout is the one for these: the font before it resolves on the device, and the width.
    bool matches(const QFont &font, int width) const { return width == m_width && font == m_font; }

    // Paints the text centred vertically in `area`, which is as wide as the width laid out for, with the
    // painter's pen. `area` is in the painter's coordinates.
    void paint(QPainter &painter, const QRectF &area) const;

private:
    QString m_text;
    QFont m_font;
    int m_width = 0;
    Qt::Alignment m_alignment;
    std::unique_ptr<QTextLayout> m_layout; // null where paint() uses drawText
    qreal m_height = 0;                    // of all lines, as drawText counts it
    qreal m_widest = 0;                    // the widest line's natural width
};
