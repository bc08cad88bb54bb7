/*
 * Paints one track-list row: every cell comes from TrackListColumns::rect on the row minus its
 * vertical padding, so rows and header share one column split. paint reads the track through
 * TrackListModel::trackAt, so the view's model must be a TrackListModel. The static helpers give
 * the play button's hit area and the DR and duration texts apart from painting.
 */
#include "ui/tracks/TrackListDelegate.h"

#include "core/Text.h"
#include "platform/Symbols.h"
#include "platform/TextStyles.h"
#include "ui/kit/DisplayRules.h"
#include "ui/tracks/ShownDR.h"
#include "ui/tracks/TrackListColumns.h"
#include "ui/tracks/TrackListModel.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int verticalPadding = 5;
// The row's last pixel row is kept for the divider: sizeHint adds 1 for it and paint takes it off
// the cells.
constexpr int dividerIndent = 36;
constexpr int cellGap = 4; // keeps a cut text off the next column

using TrackListColumns::Column;

// Skips empty text and left-out columns (width 0 or less). Only left-aligned cells lose cellGap: a
// 140 px artist cell elides its text to 136 px, while the centred DR and right-aligned duration
// use their full width.
void drawCell(QPainter &painter, const QRect &cell, const QString &text, const QFont &font,
              const QColor &color, Qt::Alignment alignment = Qt::AlignLeft)
{
    if (text.isEmpty() || cell.width() <= 0)
        return;
    const QFontMetrics metrics(font);
    const QRect box = alignment.testFlag(Qt::AlignLeft) ? cell.adjusted(0, 0, -cellGap, 0) : cell;
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(box, int(alignment | Qt::AlignVCenter),
                     metrics.elidedText(text, Qt::ElideRight, box.width()));
}

} // namespace

QSize TrackListDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // Every row is one height: the taller of the callout and caption lines, plus 5 px above, 5 px
    // below and 1 px for the divider. The 600 width is only a hint.
    const int line = std::max(QFontMetrics(TextStyles::font(TextStyle::Callout)).height(),
                              QFontMetrics(TextStyles::font(TextStyle::Caption)).height());
    return QSize(600, line + 2 * verticalPadding + 1);
}

QRect TrackListDelegate::playButtonRect(const QRect &row)
{
    return TrackListColumns::rect(Column::Play, row);
}

QString TrackListDelegate::drText(const Track &track)
{
    // An empty text makes drawCell skip the DR cell.
    return ShownDR::isShown(track.dr) ? DisplayRules::drBadgeText(ShownDR::value(track.dr)) : QString();
}

SystemColor TrackListDelegate::drColor(const Track &track)
{
    return DisplayRules::drColor(ShownDR::value(track.dr));
}

QString TrackListDelegate::durationText(const Track &track)
{
    // NaN, infinite, zero or negative durations give an empty text and so an empty cell.
    return std::isfinite(track.duration) && track.duration > 0 ? Text::durationText(track.duration)
                                                               : QString();
}

void TrackListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    // Reading through trackAt means values given by setTrackValues show here.
    const Track &track = static_cast<const TrackListModel *>(index.model())->trackAt(index.row());
    const QPalette &palette = option.palette;
    const QRect row = option.rect.adjusted(0, verticalPadding, 0, -verticalPadding - 1);
    const auto cell = [&](Column column) { return TrackListColumns::rect(column, row); };
    const auto color = [&](SystemColor which) { return SystemColors::color(which, palette); };

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The hover wash covers the full row rectangle, padding and divider row included.
    if (option.state & QStyle::State_MouseOver)
        painter->fillRect(option.rect, SystemColors::withOpacity(palette.color(QPalette::WindowText), 0.04));

    const QRect play = cell(Column::Play);
    // A square as tall as a caption line, centred in the play column.
    const int side = QFontMetrics(TextStyles::font(TextStyle::Caption)).height();
    Symbols::paint(
        *painter,
        QRectF(play.center().x() - side / 2.0 + 0.5, play.center().y() - side / 2.0 + 0.5, side, side),
        QStringLiteral("play.circle"), color(SystemColor::Gray));

    const QFont caption = TextStyles::font(TextStyle::Caption);
    drawCell(*painter, cell(Column::Title), track.title, TextStyles::font(TextStyle::Callout),
             color(SystemColor::Primary));
    drawCell(*painter, cell(Column::Artist), track.artist, caption, color(SystemColor::Secondary));
    drawCell(*painter, cell(Column::Album), track.album, caption, color(SystemColor::Tertiary));
    drawCell(*painter, cell(Column::Label), track.label, caption, color(SystemColor::Tertiary));
    drawCell(*painter, cell(Column::Composer), track.composer, caption, color(SystemColor::Tertiary));
    drawCell(*painter, cell(Column::DR), drText(track),
             TextStyles::font(TextStyle::Caption2, TextStyles::Bold | TextStyles::Monospaced),
             color(drColor(track)), Qt::AlignHCenter);
    drawCell(*painter, cell(Column::Duration), durationText(track),
             TextStyles::font(TextStyle::Caption, TextStyles::Monospaced), color(SystemColor::Tertiary),
             Qt::AlignRight);

    // The divider fills its pixel row: a line stroked with antialiasing would cost as much as the rest
    // of the row and blur over two rows.
    const int bottom = option.rect.bottom();
    painter->fillRect(
        QRect(QPoint(option.rect.left() + dividerIndent, bottom), QPoint(option.rect.right(), bottom)),
        palette.color(QPalette::Mid));
    // Undoes the font, pen and render hint set above.
    painter->restore();
}
