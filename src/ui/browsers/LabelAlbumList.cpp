/*
 * Paints a label's albums as fixed-height rows on PaintedRows. Each row has a cover, the title,
 * the artist and date, a badge line (format, average DR, track count), a chevron and a separator.
 * Covers come from the shared AlbumCoverLoader: painting requests unknown covers, the loaded
 * signal repaints visible rows showing that album, and dropHiddenCoverRequests prunes this list's
 * requests down to rows in view. The destructor prunes with a predicate true for no album. A
 * left-button release anywhere on a row passes that album to the selection callback.
 */
#include "ui/browsers/LabelAlbumList.h"

#include "platform/Symbols.h"
#include "platform/SystemColors.h"
#include "platform/TextStyles.h"
#include "ui/albums/AlbumCoverLoader.h"
#include "ui/kit/CoverPlaceholder.h"
#include "ui/kit/DisplayRules.h"
#include "ui/kit/PointingHand.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSet>

#include <cmath>

namespace {

constexpr int kPadH = 16;
constexpr int kPadV = 8;
constexpr int kSpacing = 12;
constexpr int kLineGap = 2;
constexpr int kPieceGap = 6;

QFont titleFont()
{
    return TextStyles::font(TextStyle::Callout, TextStyles::Medium);
}

QFont captionFont()
{
    return TextStyles::font(TextStyle::Caption);
}

QFont badgeFont()
{
    return TextStyles::font(TextStyle::Caption2, TextStyles::Bold | TextStyles::Monospaced);
}

// The text block is the title, caption and badge lines with two 2 px gaps; the badge line counts 2
// px more, as in paintBadgeLine.
int textHeight()
{
    return QFontMetrics(titleFont()).height() + kLineGap + QFontMetrics(captionFont()).height() + kLineGap +
           QFontMetrics(badgeFont()).height() + 2;
}

} // namespace

LabelAlbumList::LabelAlbumList(QList<Album> albums, std::function<void(const Album &)> onSelectAlbum,
                               QWidget *parent)
    : PaintedRows(2 * kPadV + std::max(kCoverSide, textHeight()) + 1, parent), m_albums(std::move(albums)),
      m_onSelectAlbum(std::move(onSelectAlbum))
{
    setObjectName(QStringLiteral("labelAlbums"));
    setRowCount(int(m_albums.size()));
    // The whole row is clickable, so the hand shows over any row.
    PointingHand::applyWhere(this, [this](const QPoint &pos) { return rowAt(pos) >= 0; });
    connect(&AlbumCoverLoader::shared(), &AlbumCoverLoader::loaded, this, &LabelAlbumList::onCoverLoaded);
}

LabelAlbumList::~LabelAlbumList()
{
    // A predicate that holds for no album, in the same call that dropHiddenCoverRequests makes
    // with the ids in view.
    AlbumCoverLoader::shared().prune(this, [](const QString &) { return false; });
}

void LabelAlbumList::dropHiddenCoverRequests()
{
    // A list that isn't visible has an empty region, so wanted stays empty.
    const QRect shown = visibleRegion().boundingRect();
    QSet<QString> wanted;
    if (!shown.isEmpty()) {
        // Rows are found by dividing y by the row height and are capped at the album count; with
        // 72 px rows, a view from y 100 to 300 covers rows 1 to 4.
        for (int row = shown.top() / rowHeight();
             row <= shown.bottom() / rowHeight() && row < m_albums.size(); ++row)
            wanted.insert(m_albums.at(row).id);
    }
    AlbumCoverLoader::shared().prune(this,
                                     [&wanted](const QString &albumId) { return wanted.contains(albumId); });
}

void LabelAlbumList::onCoverLoaded(const QString &albumId)
{
    const QRect shown = visibleRegion().boundingRect();
    // Every row holding that album id is checked, duplicates included, and only those meeting the
    // visible area are repainted.
    for (int row = 0; row < m_albums.size(); ++row) {
        if (m_albums.at(row).id == albumId && rowRect(row).intersects(shown))
            update(rowRect(row));
    }
}

void LabelAlbumList::paintCover(QPainter &painter, const Album &album, const QRect &frame)
{
    const qreal ratio = devicePixelRatioF();
    // The cover is requested in device pixels; for example, a 48 px side at ratio 1.5 asks for 72.
    const int pixels = int(std::lround(kCoverSide * ratio));
    AlbumCoverLoader &loader = AlbumCoverLoader::shared();
    const AlbumCoverLoader::Cover cover = loader.cover(album, pixels, ratio, kCoverRadius);
    // Only the Unknown state starts a request, so later paints of a cover in any other state don't
    // ask again.
    if (cover.state == AlbumCoverLoader::State::Unknown)
        loader.request(album, pixels, ratio, this, kCoverRadius);
    if (cover.state == AlbumCoverLoader::State::Loaded) {
        // The whole pixmap is scaled into the logical frame.
        painter.drawPixmap(QRectF(frame), cover.pixmap, QRectF(cover.pixmap.rect()));
        return;
    }
    // Every state but Loaded falls through to the placeholder.
    CoverPlaceholder::paint(
        painter, QRectF(frame),
        {.cornerRadius = kCoverRadius,
         .symbolSide = qreal(QFontMetrics(TextStyles::font(TextStyle::Caption2)).height())},
        palette());
}

void LabelAlbumList::paintRow(QPainter &painter, int row, const QRect &rect)
{
    const Album &album = m_albums.at(row);
    const QPalette &pal = palette();
    // The height inside the vertical padding, leaving out the separator's pixel.
    const int content = rect.height() - 1 - 2 * kPadV;
    const QRect cover(rect.left() + kPadH, rect.top() + kPadV + (content - kCoverSide) / 2, kCoverSide,
                      kCoverSide);
    paintCover(painter, album, cover);

    const QFont caption = captionFont();
    const int chevronSide = QFontMetrics(caption).height();
    // The chevron sits at the trailing padding and is centred on the cover's middle; the +1 is
    // there because right() is the last pixel, not one past it.
    const QRect chevron(rect.right() - kPadH - chevronSide + 1, cover.center().y() - chevronSide / 2,
                        chevronSide, chevronSide);
    painter.drawPixmap(chevron,
                       QPixmap::fromImage(Symbols::image(QStringLiteral("chevron.right"), chevron.size(),
                                                         SystemColors::color(SystemColor::Tertiary, pal))));

    const int left = cover.right() + 1 + kSpacing;
    const int right = chevron.left() - kSpacing;
    const int width = std::max(0, right - left);
    const QFontMetrics titleMetrics(titleFont());
    const QFontMetrics captionMetrics(caption);
    // Centres the text block in the content height. Because the row height takes the larger of
    // cover and text, this offset is never negative.
    int top = rect.top() + kPadV + (content - textHeight()) / 2;
    painter.setFont(titleFont());
    painter.setPen(SystemColors::color(SystemColor::Primary, pal));
    painter.drawText(QRect(left, top, width, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(album.title, Qt::ElideRight, width));
    top += titleMetrics.height() + kLineGap;

    painter.setFont(caption);
    const QString artist = captionMetrics.elidedText(album.artist, Qt::ElideRight, width);
    painter.setPen(SystemColors::color(SystemColor::Secondary, pal));
    painter.drawText(QRect(left, top, width, captionMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     artist);
    if (!album.date.isEmpty()) {
        // The date starts after the artist's drawn (possibly elided) width; the gap is added only
        // when the artist is non-empty.
        const int dateLeft =
            left + captionMetrics.horizontalAdvance(artist) + (artist.isEmpty() ? 0 : kPieceGap);
        painter.setPen(SystemColors::color(SystemColor::Tertiary, pal));
        painter.drawText(QRect(dateLeft, top, std::max(0, right - dateLeft), captionMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, album.date);
    }
    top += captionMetrics.height() + kLineGap;
    paintBadgeLine(painter, album, left, top, right);

    paintSeparator(painter, rect, kSeparatorInset);
}

void LabelAlbumList::paintBadgeLine(QPainter &painter, const Album &album, int left, int top, int right)
{
    const QPalette &pal = palette();
    const QFont badge = badgeFont();
    const QFontMetrics metrics(badge);
    // Every item on the badge line uses the same height, the font height plus 2 px.
    const int height = metrics.height() + 2;
    int x = left;
    painter.setFont(badge);
    if (const QString format = album.format(); !format.isEmpty()) {
        const QColor colour = SystemColors::color(DisplayRules::formatColor(format), pal);
        // The format pill is 10 px wider than its text, which is centred inside it.
        const QRect box(x, top, metrics.horizontalAdvance(format) + 10, height);
        QPainterPath fill;
        fill.addRoundedRect(QRectF(box), 3, 3);
        // The pill is filled with the format colour at 15% opacity, and its text is drawn in the
        // full colour.
        painter.fillPath(fill, SystemColors::withOpacity(colour, 0.15));
        painter.setPen(colour);
        painter.drawText(box, Qt::AlignCenter, format);
        x = box.right() + 1 + kPieceGap;
    }
    // The average DR shows only when present and above 0, truncated to an int.
    if (album.avgDR && *album.avgDR > 0) {
        const int dr = int(*album.avgDR);
        const QString text = DisplayRules::drBadgeText(dr);
        painter.setPen(SystemColors::color(DisplayRules::drColor(dr), pal));
        painter.drawText(QRect(x, top, std::max(0, right - x), height), Qt::AlignLeft | Qt::AlignVCenter,
                         text);
        x += metrics.horizontalAdvance(text) + kPieceGap;
    }
    painter.setFont(TextStyles::font(TextStyle::Caption2));
    painter.setPen(SystemColors::color(SystemColor::Tertiary, pal));
    painter.drawText(QRect(x, top, std::max(0, right - x), height), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("%1 tracks").arg(album.tracks.size()));
}

void LabelAlbumList::mouseReleaseEvent(QMouseEvent *event)
{
    const int row = rowAt(event->position().toPoint());
    // A release with another button, or outside every row, goes to the base handler.
    if (event->button() != Qt::LeftButton || row < 0) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // An empty callback makes a click do nothing.
    if (m_onSelectAlbum)
        m_onSelectAlbum(m_albums.at(row));
}
