#include "ui/albums/AlbumCell.h"

#include "platform/Symbols.h"
#include "platform/SystemColors.h"
#include "platform/TextStyles.h"
#include "ui/albums/AlbumCoverLoader.h"
#include "ui/kit/MaterialBackground.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <cmath>

namespace {

constexpr int kMarkerPadding = 4;
constexpr int kMarkerRadius = 4;
constexpr qreal kShadowOpacity = 0.33;

QFont titleFont()
{
    return TextStyles::font(TextStyle::Caption, TextStyles::Bold);
}

QFont artistFont()
{
    return TextStyles::font(TextStyle::Caption2);
}

// A blurred black shadow of radius `radius` around a rounded square, drawn as rings of falling opacity.
void paintShadow(QPainter &painter, const QRectF &square, int radius)
{
    painter.save();
    QPainterPath outside;
    outside.addRect(square.adjusted(-radius - 1, -radius - 1, radius + 1, radius + 1));
    QPainterPath inside;
    inside.addRoundedRect(square, AlbumCell::kCornerRadius, AlbumCell::kCornerRadius);
    painter.setClipPath(outside.subtracted(inside), Qt::IntersectClip);
    painter.setPen(Qt::NoPen);
    for (int step = radius; step >= 1; --step) {
        const qreal falloff = 1.0 - qreal(step) / qreal(radius + 1);
        painter.setBrush(QColor(0, 0, 0, int(255 * kShadowOpacity * falloff * falloff / radius)));
        painter.drawRoundedRect(square.adjusted(-step, -step, step, step), AlbumCell::kCornerRadius + step,
                                AlbumCell::kCornerRadius + step);
    }
    painter.restore();
}

void paintPlaceholder(QPainter &painter, const QRectF &square, const QPalette &palette)
{
    painter.fillRect(square, SystemColors::color(SystemColor::Quaternary, palette));
    const qreal symbolSize = QFontMetricsF(TextStyles::font(TextStyle::LargeTitle)).height();
    const QRectF symbolRect(square.center() - QPointF(symbolSize, symbolSize) / 2, QSizeF(symbolSize, symbolSize));
    Symbols::paint(painter, symbolRect, QStringLiteral("music.note"),
                   SystemColors::color(SystemColor::Tertiary, palette));
}

// The speaker marker, 4 px in from the lower right corner of the cover.
void paintPlayingMarker(QPainter &painter, const QRectF &square, const QPalette &palette)
{
    const qreal glyph = QFontMetricsF(TextStyles::font(TextStyle::Caption)).height();
    const qreal side = glyph + 2 * kMarkerPadding;
    const QRectF marker(square.right() - kMarkerPadding - side, square.bottom() - kMarkerPadding - side, side, side);
    QPainterPath shape;
    shape.addRoundedRect(marker, kMarkerRadius, kMarkerRadius);
    painter.save();
    painter.setClipPath(shape, Qt::IntersectClip);
    MaterialBackground::paint(painter, marker, palette);
    painter.restore();
    Symbols::paint(painter, marker.adjusted(kMarkerPadding, kMarkerPadding, -kMarkerPadding, -kMarkerPadding),
                   QStringLiteral("speaker.wave.2.fill"), SystemColors::color(SystemColor::Primary, palette));
}

// Lays `text` out in at most `maxLines` lines of the box's width, centred, the last one elided; gives the
// height the lines took.
qreal paintCentredLines(QPainter &painter, const QRectF &box, const QString &text, const QFont &font, int maxLines)
{
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    QTextLayout layout(text, font);
    layout.beginLayout();
    qreal y = box.top();
    for (int line = 0; line < maxLines; ++line) {
        QTextLine textLine = layout.createLine();
        if (!textLine.isValid())
            break;
        textLine.setLineWidth(box.width());
        QString part = text.mid(textLine.textStart(), textLine.textLength()).trimmed();
        if (line == maxLines - 1 && textLine.textStart() + textLine.textLength() < text.size())
            part = metrics.elidedText(text.mid(textLine.textStart()).simplified(), Qt::ElideRight, box.width());
        painter.drawText(QRectF(box.left(), y, box.width(), metrics.height()), Qt::AlignHCenter | Qt::AlignTop, part);
        y += metrics.height();
    }
    layout.endLayout();
    return y - box.top();
}

} // namespace

AlbumCell::AlbumCell(const Album &album, bool isPlaying, QWidget *parent)
    : QWidget(parent)
    , m_album(album)
    , m_isPlaying(isPlaying)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(&AlbumCoverLoader::shared(), &AlbumCoverLoader::loaded, this, &AlbumCell::onCoverLoaded);
}

void AlbumCell::setAlbum(const Album &album)
{
    const bool other = album.id != m_album.id;
    if (other && isVisible())
        AlbumCoverLoader::shared().cancel(this, m_album.id);
    m_album = album;
    if (other) {
        m_cover = QPixmap();
        takeKnownCover();
        if (isVisible())
            requestCover();
    }
    update();
}

void AlbumCell::setIsPlaying(bool playing)
{
    if (playing == m_isPlaying)
        return;
    m_isPlaying = playing;
    update();
}

int AlbumCell::heightFor(int width)
{
    const int title = int(std::ceil(QFontMetricsF(titleFont()).height())) * 2;
    const int artist = int(std::ceil(QFontMetricsF(artistFont()).height()));
    return width + kSpacing + title + kSpacing + artist;
}

int AlbumCell::heightForWidth(int width) const
{
    return heightFor(width);
}

QSize AlbumCell::sizeHint() const
{
    constexpr int preferredWidth = 160;
    return {preferredWidth, heightForWidth(preferredWidth)};
}

void AlbumCell::paint(QPainter &painter, const QRect &rect, const Album &album, bool isPlaying, const QPixmap &cover,
                      const QPalette &palette)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF square = coverRect(rect);
    if (isPlaying)
        paintShadow(painter, square, kShadowRadius);

    QPainterPath rounded;
    rounded.addRoundedRect(square, kCornerRadius, kCornerRadius);
    painter.save();
    painter.setClipPath(rounded, Qt::IntersectClip);
    if (cover.isNull())
        paintPlaceholder(painter, square, palette);
    else
        painter.drawPixmap(square, cover, QRectF(cover.rect()));
    if (isPlaying)
        paintPlayingMarker(painter, square, palette);
    painter.restore();

    const qreal titleTop = square.bottom() + kSpacing;
    const qreal titleHeight = std::ceil(QFontMetricsF(titleFont()).height()) * 2;
    painter.setPen(SystemColors::color(SystemColor::Primary, palette));
    const qreal titleUsed = paintCentredLines(
        painter, QRectF(square.left(), titleTop, square.width(), titleHeight), album.title, titleFont(), 2);
    painter.setPen(SystemColors::color(SystemColor::Secondary, palette));
    paintCentredLines(painter,
                      QRectF(square.left(), titleTop + titleUsed + kSpacing, square.width(),
                             QFontMetricsF(artistFont()).height()),
                      album.artist, artistFont(), 1);
    painter.restore();
}

void AlbumCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRect(0, 0, width(), heightForWidth(width())), m_album, m_isPlaying, m_cover, palette());
}

int AlbumCell::coverPixels() const
{
    return int(std::ceil(width() * devicePixelRatioF()));
}

void AlbumCell::takeKnownCover()
{
    if (!m_cover.isNull() || width() <= 0)
        return;
    const AlbumCoverLoader::Cover known = AlbumCoverLoader::shared().cover(m_album, coverPixels());
    if (known.state == AlbumCoverLoader::State::Loaded)
        m_cover = known.pixmap;
}

void AlbumCell::requestCover()
{
    if (width() > 0)
        AlbumCoverLoader::shared().request(m_album, coverPixels(), this);
}

void AlbumCell::onCoverLoaded(const QString &albumId)
{
    if (albumId != m_album.id)
        return;
    const AlbumCoverLoader::Cover known = AlbumCoverLoader::shared().cover(m_album, coverPixels());
    if (known.state == AlbumCoverLoader::State::Unknown)
        return; // another size of the same album
    m_cover = known.pixmap;
    update();
}

void AlbumCell::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    takeKnownCover();
    requestCover();
}

void AlbumCell::hideEvent(QHideEvent *event)
{
    AlbumCoverLoader::shared().cancel(this, m_album.id);
    QWidget::hideEvent(event);
}

void AlbumCell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!isVisible())
        return;
    const AlbumCoverLoader::Cover known = AlbumCoverLoader::shared().cover(m_album, coverPixels());
    if (known.state == AlbumCoverLoader::State::Loaded)
        m_cover = known.pixmap;
    else
        requestCover(); // the old size's cover stays until the new one arrives
}
