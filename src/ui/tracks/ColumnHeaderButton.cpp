/*
 * Draws one sortable column header. setSort receives the list's current sort and marks this button
 * only when the key is its own. paintEvent draws the elided text and, on the sorted column, a
 * chevron right after the drawn text. The size hint always leaves room for the chevron, while the
 * minimum width is 0 so that a column may cut the text.
 */
#include "ui/tracks/ColumnHeaderButton.h"

#include "platform/Symbols.h"
#include "platform/SystemColors.h"
#include "platform/TextStyles.h"
#include "ui/kit/FocusCue.h"
#include "ui/kit/PointingHand.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

constexpr int chevronGap = 2;
constexpr qreal chevronPoints = 8;

QFont headerFont()
{
    return TextStyles::font(TextStyle::Caption2, TextStyles::Bold);
}

} // namespace

ColumnHeaderButton::ColumnHeaderButton(TrackSortKey key, QWidget *parent)
    : QAbstractButton(parent), m_key(key)
{
    setObjectName(QStringLiteral("header:") + TrackSortKeys::rawValue(key));
    setText(TrackSortKeys::headerText(key));
    // With tab focus only, a mouse click does not take focus from the list; FocusCue draws the cue
    // when the header has focus.
    setFocusPolicy(Qt::TabFocus);
    PointingHand::apply(this);
}

void ColumnHeaderButton::setSort(TrackSortKey key, bool ascending)
{
    m_sorted = key == m_key;
    m_ascending = ascending;
    update();
}

QString ColumnHeaderButton::chevron() const
{
    if (!m_sorted)
        return {};
    return m_ascending ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down");
}

QSize ColumnHeaderButton::sizeHint() const
{
    const QFontMetrics metrics(headerFont());
    return QSize(metrics.horizontalAdvance(text()) + chevronGap + int(chevronPoints), metrics.height());
}

QSize ColumnHeaderButton::minimumSizeHint() const
{
    return QSize(0, sizeHint().height());
}

void ColumnHeaderButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QColor ink = SystemColors::color(m_sorted ? SystemColor::Primary : SystemColor::Tertiary, palette());
    // While pressed, the ink drops to half opacity, for the text and the chevron alike.
    if (isDown())
        ink = SystemColors::withOpacity(ink, 0.5);
    const QFont font = headerFont();
    const QFontMetrics metrics(font);
    painter.setFont(font);
    painter.setPen(ink);
    const QString shown = metrics.elidedText(text(), Qt::ElideRight, width());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shown);
    if (m_sorted) {
        // The chevron is placed after the elided text actually drawn, not after the full text, so
        // it stays next to a cut title.
        const qreal x = metrics.horizontalAdvance(shown) + chevronGap;
        const QRectF box(x, (height() - chevronPoints) / 2.0, chevronPoints, chevronPoints);
        Symbols::paint(painter, box, chevron(), ink);
    }
    FocusCue::paint(painter, this);
}
