/*
 * Paints one row of the mini player's queue and reports the row's fixed size. sizeHint takes its
 * height from the font metrics of the semibold title line and the small line, so every row has the
 * same height whether or not it is current. paint reads the track and the current flag from
 * QueueListModel's roles and insets the row by the margins. It then places the position cell at
 * the leading edge and measures the length text to pin it at the trailing edge. Title and artist
 * share the width left between the two, as one vertically centred block. The painter state is
 * saved and restored around the drawing, so the view's painter comes back unchanged.
 */
#include "ui/nowplaying/MiniQueueRowDelegate.h"

#include "core/Text.h"
#include "core/Track.h"
#include "platform/Symbols.h"
#include "platform/SystemColors.h"
#include "platform/TextStyles.h"
#include "ui/window/QueueListModel.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

constexpr int kSideMargin = 12;
constexpr int kVerticalMargin = 4;
constexpr int kSpacing = 8;
constexpr int kPositionWidth = 16;
constexpr int kLineSpacing = 1;
constexpr qreal kSpeakerPoints = 8;

QFont titleFont(bool current)
{
    return TextStyles::systemFont(11, current ? TextStyles::Semibold : TextStyles::FontOptions());
}

QFont smallFont(TextStyles::FontOptions options = {})
{
    return TextStyles::systemFont(9, options);
}

} // namespace

// track.pos is 0-based, so pos 0 shows "1" and pos 9 shows "10". The current entry gets an empty
// string because the speaker symbol takes the cell instead.
QString MiniQueueRowDelegate::positionText(qint64 pos, bool current)
{
    return current ? QString() : QString::number(pos + 1);
}

QSize MiniQueueRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // The height is measured with the semibold title font, so current and other rows agree. With a
    // 14 px title line and an 11 px small line the row is 14 + 1 + 11 + 2 × 4 = 34 px. The width
    // of 320 is only a hint; the view stretches rows to its own width.
    const int lines =
        QFontMetrics(titleFont(true)).height() + kLineSpacing + QFontMetrics(smallFont()).height();
    return QSize(320, lines + 2 * kVerticalMargin);
}

void MiniQueueRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    const Track track = index.data(QueueListModel::TrackRole).value<Track>();
    const bool current = index.data(QueueListModel::IsCurrentRole).toBool();
    const QPalette &palette = option.palette;
    // Text and symbols stay inside this inset rect, while the highlight below fills the whole
    // option.rect, margins included.
    const QRect row = option.rect.adjusted(kSideMargin, kVerticalMargin, -kSideMargin, -kVerticalMargin);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (current)
        painter->fillRect(option.rect, SystemColors::withOpacity(Qt::white, 0.1));

    const QRect position(row.left(), row.top(), kPositionWidth, row.height());
    if (current) {
        // An 8 × 8 square centred on the 16 px position cell, so the speaker sits where the number
        // would be.
        const QRectF symbol(position.center().x() - kSpeakerPoints / 2,
                            position.center().y() - kSpeakerPoints / 2, kSpeakerPoints, kSpeakerPoints);
        Symbols::paint(*painter, symbol, QStringLiteral("speaker.wave.2.fill"), Qt::white);
    } else {
        painter->setFont(smallFont(TextStyles::Monospaced));
        painter->setPen(SystemColors::color(SystemColor::Tertiary, palette));
        painter->drawText(position, Qt::AlignCenter, positionText(track.pos, false));
    }

    const QString length = Text::durationText(track.duration);
    const QFont lengthFont = smallFont(TextStyles::Monospaced);
    const int lengthWidth = QFontMetrics(lengthFont).horizontalAdvance(length);
    // QRect::right() is inclusive, so right() + 1 is the first pixel past the row. With right() at
    // 307 and a 30 px length, the rect runs from 278 through 307.
    const QRect lengthRect(row.right() + 1 - lengthWidth, row.top(), lengthWidth, row.height());
    painter->setFont(lengthFont);
    painter->setPen(SystemColors::color(SystemColor::Tertiary, palette));
    painter->drawText(lengthRect, Qt::AlignRight | Qt::AlignVCenter, length);

    // The first pixel after the 16 px cell plus the gap. With row.left() at 12 the text starts at
    // 12 + 16 + 8 = 36.
    const int textLeft = position.right() + 1 + kSpacing;
    // Clamped at 0 so a row too narrow for the length leaves an empty elided text rather than a
    // negative width.
    const int textWidth = std::max(0, lengthRect.left() - kSpacing - textLeft);
    const QFontMetrics titleMetrics(titleFont(current));
    const QFontMetrics artistMetrics(smallFont());
    const int textHeight = titleMetrics.height() + kLineSpacing + artistMetrics.height();
    // Centres the two-line block on the row: half the block's height goes above the row's centre
    // line.
    const int top = row.center().y() - textHeight / 2;
    painter->setFont(titleFont(current));
    painter->setPen(SystemColors::color(SystemColor::Primary, palette));
    painter->drawText(QRect(textLeft, top, textWidth, titleMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      titleMetrics.elidedText(track.title, Qt::ElideRight, textWidth));
    painter->setFont(smallFont());
    painter->setPen(SystemColors::color(SystemColor::Secondary, palette));
    painter->drawText(
        QRect(textLeft, top + titleMetrics.height() + kLineSpacing, textWidth, artistMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter, artistMetrics.elidedText(track.artist, Qt::ElideRight, textWidth));
    painter->restore();
}
