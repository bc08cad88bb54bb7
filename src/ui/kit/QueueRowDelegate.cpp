/*
 * Paints one queue row. A 16 px position column comes first, holding the speaker for the current
 * entry or the 1-based number otherwise. Title over artist follows, then either a remove mark or
 * the track length. paint draws the trailing item first because its left edge is where the texts
 * must stop. Look decides the fonts, the backdrop, the trailing kind, and the speaker's size and
 * colour.
 */
#include "ui/kit/QueueRowDelegate.h"

#include "core/Text.h"
#include "core/Track.h"
#include "platform/Symbols.h"
#include "platform/SystemColors.h"
#include "ui/kit/QueueListModel.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

constexpr int kVerticalMargin = 4;
constexpr int kSpacing = 8;
constexpr int kPositionWidth = 16;
constexpr int kLineSpacing = 1;

} // namespace

QueueRowDelegate::QueueRowDelegate(Look look, QObject *parent)
    : QStyledItemDelegate(parent), m_look(std::move(look))
{
}

QString QueueRowDelegate::positionText(qint64 pos, bool current)
{
    // Positions are 0-based, so pos 4 shows "5"; the current row shows the speaker instead of a
    // number.
    return current ? QString() : QString::number(pos + 1);
}

int QueueRowDelegate::smallLineHeight() const
{
    return QFontMetrics(m_look.smallFont({})).height();
}

QSize QueueRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // Uses the current-title font for every row, so current and other rows share one height: 17 px
    // and 13 px lines give 17 + 1 + 13 + 8 = 39.
    const int lines =
        QFontMetrics(m_look.titleFont(m_look.currentTitle)).height() + kLineSpacing + smallLineHeight();
    return QSize(m_look.preferredWidth, lines + 2 * kVerticalMargin);
}

QRect QueueRowDelegate::removeButtonRect(const QRect &row) const
{
    // A little larger than the symbol, so the small target is easy to hit.
    const int side = smallLineHeight() + 6;
    // A square 6 px larger than the small line, vertically centred, whose right edge reaches a few
    // px into the row's side margin.
    return QRect(row.right() - m_look.sideMargin + 3 - side, row.center().y() - side / 2, side, side);
}

int QueueRowDelegate::paintTrailing(QPainter *painter, const QStyleOptionViewItem &option, const QRect &row,
                                    double duration) const
{
    const QPalette &palette = option.palette;
    if (m_look.trailing == Trailing::RemoveButton) {
        // Takes option.rect, not the inset row, because removeButtonRect subtracts the side margin
        // itself.
        const QRect remove = removeButtonRect(option.rect);
        const int side = smallLineHeight();
        const QRectF xmark(remove.center().x() - side / 2.0 + 0.5, remove.center().y() - side / 2.0 + 0.5,
                           side, side);
        Symbols::paint(*painter, xmark, QStringLiteral("xmark"),
                       SystemColors::color(SystemColor::Secondary, palette));
        // Returns the left edge of the trailing item, which is where paint makes the texts stop.
        return remove.left();
    }
    const QString length = Text::durationText(duration);
    const QFont lengthFont = m_look.smallFont(TextStyles::Monospaced);
    const int lengthWidth = QFontMetrics(lengthFont).horizontalAdvance(length);
    // Right-aligned to the row's last pixel: right() + 1 minus the text width.
    const QRect lengthRect(row.right() + 1 - lengthWidth, row.top(), lengthWidth, row.height());
    painter->setFont(lengthFont);
    painter->setPen(SystemColors::color(SystemColor::Tertiary, palette));
    painter->drawText(lengthRect, Qt::AlignRight | Qt::AlignVCenter, length);
    return lengthRect.left();
}

void QueueRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    const Track track = index.data(QueueListModel::TrackRole).value<Track>();
    const bool current = index.data(QueueListModel::IsCurrentRole).toBool();
    const QPalette &palette = option.palette;
    const QRect row =
        option.rect.adjusted(m_look.sideMargin, kVerticalMargin, -m_look.sideMargin, -kVerticalMargin);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Backdrops fill the whole option.rect, margins included.
    if (m_look.backdrop == Backdrop::Hovered && (option.state & QStyle::State_MouseOver))
        painter->fillRect(option.rect, SystemColors::withOpacity(palette.color(QPalette::WindowText), 0.05));
    if (m_look.backdrop == Backdrop::Current && current)
        painter->fillRect(option.rect, SystemColors::withOpacity(Qt::white, 0.1));

    const QRect position(row.left(), row.top(), kPositionWidth, row.height());
    if (current) {
        // Without a speakerSide in the look, the speaker is as tall as a small line.
        const qreal side = m_look.speakerSide.value_or(smallLineHeight());
        const QRectF symbol(position.center().x() - side / 2.0, position.center().y() - side / 2.0, side,
                            side);
        Symbols::paint(*painter, symbol, QStringLiteral("speaker.wave.2.fill"),
                       m_look.speakerColor.value_or(palette.color(QPalette::Highlight)));
    } else {
        painter->setFont(m_look.smallFont(TextStyles::Monospaced));
        painter->setPen(SystemColors::color(SystemColor::Tertiary, palette));
        painter->drawText(position, Qt::AlignCenter, positionText(track.pos, false));
    }

    const int textEnd = paintTrailing(painter, option, row, track.duration);
    const int textLeft = position.right() + 1 + kSpacing;
    // The texts run from 8 px past the position column to 8 px before the trailing item, never
    // negative. A row left of 10 and trailing at 200 give a left of 34 and a width of 158.
    const int textWidth = std::max(0, textEnd - kSpacing - textLeft);
    const QFont titleFont = m_look.titleFont(current ? m_look.currentTitle : TextStyles::FontOptions());
    const QFont artistFont = m_look.smallFont({});
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics artistMetrics(artistFont);
    const int textHeight = titleMetrics.height() + kLineSpacing + artistMetrics.height();
    // Title and artist are centred as one block on the row's vertical centre.
    const int top = row.center().y() - textHeight / 2;

    painter->setFont(titleFont);
    painter->setPen(SystemColors::color(SystemColor::Primary, palette));
    painter->drawText(QRect(textLeft, top, textWidth, titleMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      titleMetrics.elidedText(track.title, Qt::ElideRight, textWidth));
    painter->setFont(artistFont);
    painter->setPen(SystemColors::color(SystemColor::Secondary, palette));
    painter->drawText(
        QRect(textLeft, top + titleMetrics.height() + kLineSpacing, textWidth, artistMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter, artistMetrics.elidedText(track.artist, Qt::ElideRight, textWidth));
    // Restores the painter's font, pen and hints, so the next row starts from the view's state.
    painter->restore();
}
