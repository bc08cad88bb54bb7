#include "ui/kit/WrappedText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kTextFlags = Qt::AlignVCenter | Qt::TextWordWrap;

// The text as drawText lays it out: a carriage return and a tab are spaces, a line feed breaks the line.
QString asLaidOut(QString text)
{
    for (QChar &c : text) {
        if (c == u'\r' || c == u'\t')
            c = u' ';
        else if (c == u'\n')
            c = QChar::LineSeparator;
    }
    return text;
}

// The painter's font for `font` on `device`, as QPainter::setFont makes it.
QFont onDevice(const QFont &font, const QPaintDevice *device)
{
    const auto *widget = dynamic_cast<const QWidget *>(device);
    return widget ? QFont(font.resolve(widget->font()), device) : font;
}

} // namespace

WrappedText::WrappedText(const QString &text, const QFont &font, int width, Qt::Alignment alignment,
                         const QPaintDevice *device)
    : m_text(text), m_font(font), m_width(width), m_alignment(alignment & Qt::AlignHorizontal_Mask)
{
    const auto *widget = dynamic_cast<const QWidget *>(device);
    const bool rightToLeft = widget && widget->layoutDirection() == Qt::RightToLeft;
    // A character 0x9c separates length variants, which drawText picks from by the room there is.
    if (text.isEmpty() || rightToLeft || text.contains(QChar(0x9c)) ||
        (m_alignment & (Qt::AlignJustify | Qt::AlignAbsolute)))
        return;
    const QFont painted = onDevice(font, device);
    m_layout = std::make_unique<QTextLayout>(asLaidOut(text), painted, device);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft); // the lines are aligned when they are painted
    m_layout->setTextOption(option);
    m_layout->setCacheEnabled(true);
    // Lines start on whole pixels, one leading apart; the height counts each line's own ascent and descent.
    const qreal leading = QFontMetricsF(painted).leading();
    qreal height = -leading;
    m_layout->beginLayout();
    for (QTextLine line = m_layout->createLine(); line.isValid(); line = m_layout->createLine()) {
        line.setLineWidth(std::max(0, width));
        height = std::ceil(height + leading);
        line.setPosition(QPointF(0, height));
        height += line.ascent() + line.descent();
        m_widest = std::max(m_widest, line.naturalTextWidth());
    }
    m_layout->endLayout();
    m_height = height;
}

WrappedText::~WrappedText() = default;
WrappedText::WrappedText(WrappedText &&) noexcept = default;
WrappedText &WrappedText::operator=(WrappedText &&) noexcept = default;

void WrappedText::paint(QPainter &painter, const QRectF &area) const
{
    const auto alignedOffset = [this, &area](qreal lineWidth) {
        if (m_alignment & Qt::AlignRight)
            return area.width() - lineWidth;
        if (m_alignment & Qt::AlignHCenter)
            return (area.width() - lineWidth) / 2;
        return 0.0;
    };
    const qreal top = (area.height() - m_height) / 2;
    const QRectF bounds(area.x() + alignedOffset(m_widest), area.y() + top, m_widest, m_height);
    const bool clips = area.x() > bounds.x() || area.y() > bounds.y() || area.right() < bounds.right() ||
                       area.bottom() < bounds.bottom();
    if (!m_layout || clips || area.width() != m_width) {
        painter.setFont(m_font);
        painter.drawText(area, int(m_alignment) | kTextFlags, m_text);
        return;
    }
    for (int n = 0; n < m_layout->lineCount(); ++n) {
        const QTextLine line = m_layout->lineAt(n);
        line.draw(&painter, QPointF(area.x() + alignedOffset(line.horizontalAdvance()), area.y() + top));
    }
}
