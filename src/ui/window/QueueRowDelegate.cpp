/*
 * Paints one queue row from the model's TrackRole and IsCurrentRole data and gives every row the
 * same height. paint() lays the row out left to right: a 16 px position cell, then two text lines
 * between that cell and the remove button, then the button. removeButtonRect() is static and takes
 * the whole row rect, so code outside paint can hit-test the button with the same geometry paint()
 * draws it with.
 */
#include "ui/window/QueueRowDelegate.h"

#include "core/Track.h"
#include "platform/Symbols.h"
#include "platform/SystemColors.h"
#include "platform/TextStyles.h"
#include "ui/window/QueueListModel.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace {

// Row geometry in pixels, shared by sizeHint(), paint() and removeButtonRect().
constexpr int horizontalPadding = 10;
constexpr int verticalPadding = 4;
constexpr int spacing = 8;
constexpr int positionWidth = 16;
constexpr int lineSpacing = 1;

// Only the current entry's title is bold. The size stays Caption either way.
QFont titleFont(bool current)
{
    return TextStyles::font(TextStyle::Caption, current ? TextStyles::Bold : TextStyles::FontOptions());
}

QFont artistFont()
{
    return TextStyles::font(TextStyle::Caption2);
}

// Both symbols (speaker and xmark) are squares as tall as one line of the Caption2 font, matching
// the artist line.
int symbolSide()
{
    return QFontMetrics(TextStyles::font(TextStyle::Caption2)).height();
}

} // namespace

QSize QueueRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // Measured with the bold title font whatever the row, so the current row is never taller than
    // the others and the height is the same for every index.
    const int lines =
        QFontMetrics(titleFont(true)).height() + lineSpacing + QFontMetrics(artistFont()).height();
    return QSize(200, lines + 2 * verticalPadding);
}

QRect QueueRowDelegate::removeButtonRect(const QRect &row)
{
    // A little larger than the symbol, so the small target is easy to hit.
    const int side = symbolSide() + 6;
    // Example: for option.rect with right() 299 and centre y 20, and a symbol side of 14, side is
    // 20 and the rect is x 272..291, y 10..29. Its right edge lands 8 px inside the row, 2 px into
    // the 10 px side padding.
    return QRect(row.right() - horizontalPadding + 3 - side, row.center().y() - side / 2, side, side);
}

void QueueRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    const Track track = index.data(QueueListModel::TrackRole).value<Track>();
    const bool current = index.data(QueueListModel::IsCurrentRole).toBool();
    const QPalette &palette = option.palette;
    const QRect row =
        option.rect.adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);

    // Saved and restored around all drawing, so the fonts, pens and antialiasing set here do not
    // leak into the view's other painting.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The hover tint covers the full option.rect, padding included.
    if (option.state & QStyle::State_MouseOver)
        painter->fillRect(option.rect, SystemColors::withOpacity(palette.color(QPalette::WindowText), 0.05));

    const QRect position(row.left(), row.top(), positionWidth, row.height());
    if (current) {
        const int side = symbolSide();
        const QRectF symbol(position.center().x() - side / 2.0, position.center().y() - side / 2.0, side,
                            side);
        Symbols::paint(*painter, symbol, QStringLiteral("speaker.wave.2.fill"),
                       palette.color(QPalette::Highlight));
    } else {
        painter->setFont(TextStyles::font(TextStyle::Caption2, TextStyles::Monospaced));
        painter->setPen(SystemColors::color(SystemColor::Tertiary, palette));
        // Track::pos is 0-based, so the first entry shows "1".
        painter->drawText(position, Qt::AlignCenter, QString::number(track.pos + 1));
    }

    // Given the unpadded option.rect, as removeButtonRect() expects, so the drawn button matches
    // any hit test made from the row's full rect.
    const QRect remove = removeButtonRect(option.rect);
    const int textLeft = position.right() + 1 + spacing;
    // Text starts 34 px in (10 padding, 16 cell, 8 spacing) and stops 8 px before the button.
    // Clamped at 0 so a very narrow row never passes a negative width to elidedText().
    const int textWidth = std::max(0, remove.left() - spacing - textLeft);
    const QFontMetrics titleMetrics(titleFont(current));
    const QFontMetrics artistMetrics(artistFont());
    const int textHeight = titleMetrics.height() + lineSpacing + artistMetrics.height();
    // The two lines are centred as a block in the padded row, whatever the font heights.
    const int top = row.center().y() - textHeight / 2;

    painter->setFont(titleFont(current));
    painter->setPen(SystemColors::color(SystemColor::Primary, palette));
    painter->drawText(QRect(textLeft, top, textWidth, titleMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      titleMetrics.elidedText(track.title, Qt::ElideRight, textWidth));
    painter->setFont(artistFont());
    painter->setPen(SystemColors::color(SystemColor::Secondary, palette));
    painter->drawText(
        QRect(textLeft, top + titleMetrics.height() + lineSpacing, textWidth, artistMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter, artistMetrics.elidedText(track.artist, Qt::ElideRight, textWidth));

    const int side = symbolSide();
    const QRectF xmark(remove.center().x() - side / 2.0 + 0.5, remove.center().y() - side / 2.0 + 0.5, side,
                       side);
    Symbols::paint(*painter, xmark, QStringLiteral("xmark"),
                   SystemColors::color(SystemColor::Secondary, palette));
    painter->restore();
}
