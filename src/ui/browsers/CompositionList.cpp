/*
 * Paints a composer's tracks as fixed-height rows on PaintedRows. The row height is derived from
 * the fonts, and the play button's side is the caption line height. Play symbols are rendered once
 * per device pixel ratio and cached. Only a left-button release inside a row's play button acts,
 * asking QueueRequests to play that track's file. The hand cursor appears over the same area.
 */
#include "ui/browsers/CompositionList.h"

#include "core/Text.h"
#include "platform/Symbols.h"
#include "platform/SystemColors.h"
#include "platform/TextStyles.h"
#include "ui/kit/DisplayRules.h"
#include "ui/kit/PointingHand.h"
#include "ui/kit/QueueRequests.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

constexpr int kPadH = 16;
constexpr int kPadV = 6;
constexpr int kSpacing = 8;
constexpr int kLineGap = 2;
constexpr int kPieceGap = 4;

QFont titleFont()
{
    return TextStyles::font(TextStyle::Callout);
}

QFont captionFont(TextStyles::FontOptions options = {})
{
    return TextStyles::font(TextStyle::Caption, options);
}

QFont drFont()
{
    return TextStyles::font(TextStyle::Caption2, TextStyles::Bold | TextStyles::Monospaced);
}

} // namespace

// The row height is 2×6 padding, plus the title line, the 2 px gap, the caption line and 1 px for
// the separator; with lines of 17 and 14 px that gives 12+17+2+14+1 = 46.
CompositionList::CompositionList(TrackSelection tracks, QWidget *parent)
    : PaintedRows(2 * kPadV + QFontMetrics(titleFont()).height() + kLineGap +
                      QFontMetrics(captionFont()).height() + 1,
                  parent),
      m_playSide(QFontMetrics(captionFont()).height())
{
    setObjectName(QStringLiteral("compositions"));
    // The hand cursor shows only where a row is hit and the point lies inside that row's play
    // button.
    PointingHand::applyWhere(this, [this](const QPoint &pos) {
        const int row = rowAt(pos);
        return row >= 0 && playButtonRect(row).contains(pos);
    });
    setTracks(std::move(tracks));
}

void CompositionList::setTracks(TrackSelection tracks)
{
    m_tracks = std::move(tracks);
    setRowCount(int(m_tracks.size()));
}

QString CompositionList::durationText(const Track &track)
{
    // Seconds are floored first, so 61.9 gives 61 and "1:01". Zero or negative durations give an
    // empty string, and then no duration box is drawn.
    return track.duration > 0 ? Text::durationText(std::floor(track.duration)) : QString();
}

QString CompositionList::drText(const Track &track)
{
    // The DR must be present and above 0; it is truncated to an int for the badge text.
    return track.dr && *track.dr > 0 ? DisplayRules::drBadgeText(int(*track.dr)) : QString();
}

QRect CompositionList::playButtonRect(int row) const
{
    const QRect rect = rowRect(row);
    // The button is centred vertically, leaving out the separator's last pixel; for a 46 px row
    // and a side of 14, (46-1-14)/2 = 15 px below the row's top. Its x is always kPadH.
    return {kPadH, rect.top() + (rect.height() - 1 - m_playSide) / 2, m_playSide, m_playSide};
}

QPixmap CompositionList::playSymbol(qreal ratio)
{
    auto found = m_playSymbols.constFind(ratio);
    if (found != m_playSymbols.constEnd())
        return *found;
    // The side is rounded up to device pixels, so 14 at 1.25 gives 18. The ratio set next keeps
    // the drawn size at 14 logical pixels.
    const int pixels = int(std::ceil(m_playSide * ratio));
    QPixmap pixmap = QPixmap::fromImage(Symbols::image(QStringLiteral("play.circle"), QSize(pixels, pixels),
                                                       SystemColors::color(SystemColor::Gray)));
    pixmap.setDevicePixelRatio(ratio);
    m_playSymbols.insert(ratio, pixmap);
    return pixmap;
}

void CompositionList::paintRow(QPainter &painter, int row, const QRect &rect)
{
    const Track &track = m_tracks.at(row);
    const QPalette &pal = palette();
    painter.drawPixmap(playButtonRect(row).topLeft(), playSymbol(devicePixelRatioF()));

    // The trailing parts first: what is left between them and the button is the text's.
    int right = rect.right() - kPadH + 1;
    const int centreY = rect.top() + (rect.height() - 1) / 2;
    if (const QString duration = durationText(track); !duration.isEmpty()) {
        painter.setFont(captionFont(TextStyles::Monospaced));
        painter.setPen(SystemColors::color(SystemColor::Tertiary, pal));
        // A fixed 44 px box keeps durations right-aligned in one column. Its height leaves out the
        // separator line.
        const QRect box(right - kDurationWidth, rect.top(), kDurationWidth, rect.height() - 1);
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, duration);
        right = box.left() - kSpacing;
    }
    if (const QString dr = drText(track); !dr.isEmpty()) {
        const QFont font = drFont();
        const int width = QFontMetrics(font).horizontalAdvance(dr);
        painter.setFont(font);
        painter.setPen(SystemColors::color(DisplayRules::drColor(int(*track.dr)), pal));
        painter.drawText(QRect(right - width, rect.top(), width, rect.height() - 1),
                         Qt::AlignRight | Qt::AlignVCenter, dr);
        right -= width + kSpacing;
    }

    const int left = playButtonRect(row).right() + 1 + kSpacing;
    // Clamped so a narrow row gives zero width for the text, not a negative one.
    const int width = std::max(0, right - left);
    const QFontMetrics titleMetrics(titleFont());
    const QFontMetrics captionMetrics(captionFont());
    // Centres the two-line block, title and caption with their gap, on the row's middle.
    const int top = centreY - (titleMetrics.height() + kLineGap + captionMetrics.height()) / 2;
    painter.setFont(titleFont());
    painter.setPen(SystemColors::color(SystemColor::Primary, pal));
    painter.drawText(QRect(left, top, width, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(track.title, Qt::ElideRight, width));

    painter.setFont(captionFont());
    const int lineTop = top + titleMetrics.height() + kLineGap;
    struct Piece {
        QString text;
        SystemColor color;
    };
    // The artist always comes first, even when empty; "·" and the album follow only for tracks
    // with an album.
    QList<Piece> pieces{{track.artist, SystemColor::Secondary}};
    if (!track.album.isEmpty())
        pieces << Piece{QStringLiteral("\u00b7"), SystemColor::Tertiary}
               << Piece{track.album, SystemColor::Tertiary};
    int x = left;
    for (const Piece &piece : pieces) {
        // The room left shrinks as pieces are drawn, and drawing stops once nothing fits.
        const int room = left + width - x;
        if (room <= 0)
            break;
        const QString shown = captionMetrics.elidedText(piece.text, Qt::ElideRight, room);
        painter.setPen(SystemColors::color(piece.color, pal));
        painter.drawText(QRect(x, lineTop, room, captionMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         shown);
        // The gap follows only non-empty pieces, so an empty artist leaves no space before "·".
        x += captionMetrics.horizontalAdvance(shown) + (piece.text.isEmpty() ? 0 : kPieceGap);
    }

    paintSeparator(painter, rect, kSeparatorInset);
}

void CompositionList::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const int row = rowAt(pos);
    // Any other button, a release outside the rows, or one off the button goes to the base
    // handler.
    if (event->button() != Qt::LeftButton || row < 0 || !playButtonRect(row).contains(pos)) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Only the release is checked, not where the press began.
    QueueRequests::playFile(this, m_tracks.at(row).file);
}
