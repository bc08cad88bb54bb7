#include "ui/albums/AlbumCell.h"

#include "platform/Symbols.h"
#include "platform/SystemColors.h"
#include "platform/TextStyles.h"
#include "ui/albums/AlbumCoverLoader.h"
#include "ui/kit/CoverPlaceholder.h"
#include "ui/kit/FocusCue.h"
#include "ui/kit/MaterialBackground.h"

#include <QCache>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QScreen>
#include <QTextLayout>

#include <cmath>
#include <functional>
#include <memory>

namespace {

constexpr int kMarkerPadding = 4;
constexpr int kMarkerRadius = 4;
constexpr qreal kShadowOpacity = 0.33;

// The fonts and sizes of a tile. They all follow the application font and are worked out again only
// when it changes: looking fonts up costs more than drawing a tile.
struct TileStyle {
    QFont title;  // bold caption, up to two lines
    QFont artist; // caption 2, one line
    qreal titleLineHeight = 0;
    qreal artistLineHeight = 0;
    qreal placeholderSymbol = 0; // the side of the placeholder's note
    qreal markerGlyph = 0;       // the side of the speaker in the playing marker
    int generation = 0;          // counts the changes, so that what was built on an older style is dropped
};

const TileStyle &tileStyle()
{
    static TileStyle style;
    static QFont applicationFont;
    static qreal dpi = 0;
    const QFont font = QGuiApplication::font();
    const QScreen *screen = QGuiApplication::primaryScreen();
    const qreal screenDpi = screen ? screen->logicalDotsPerInchY() : 0;
    if (style.generation == 0 || font != applicationFont || screenDpi != dpi) {
        applicationFont = font;
        dpi = screenDpi;
        style.title = TextStyles::font(TextStyle::Caption, TextStyles::Bold);
        style.artist = TextStyles::font(TextStyle::Caption2);
        style.titleLineHeight = QFontMetricsF(style.title).height();
        style.artistLineHeight = QFontMetricsF(style.artist).height();
        style.placeholderSymbol = QFontMetricsF(TextStyles::font(TextStyle::LargeTitle)).height();
        style.markerGlyph = QFontMetricsF(TextStyles::font(TextStyle::Caption)).height();
        ++style.generation;
    }
    return style;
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
    CoverPlaceholder::paint(painter, square, {.symbolSide = tileStyle().placeholderSymbol}, palette);
}

qreal ratioOf(const QPainter &painter)
{
    return painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
}

// A part of the tile that looks the same wherever it is drawn (the placeholder, the playing shadow),
// drawn once into a pixmap of `size` at the device pixel ratio and kept in the pixmap cache under
// `key`, which names everything the drawing depends on. Drawn on a clear ground, or on an opaque `ground`
// colour, which makes a pixmap without alpha.
QPixmap cachedLayer(const QString &key, const QSizeF &size, qreal ratio,
                    const std::function<void(QPainter &)> &draw, const QColor &ground = Qt::transparent)
{
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    QImage image(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio)),
                 ground.alpha() == 255 ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(ground);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        draw(painter);
    }
    pixmap = QPixmap::fromImage(std::move(image));
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

bool isWhole(qreal value)
{
    return qFuzzyIsNull(value - std::round(value));
}

// Whether a picture of `pixels` drawn over `target` falls exactly on the device's pixels, one to one.
bool fallsOnPixels(const QPainter &painter, const QRectF &target, const QSize &pixels)
{
    const qreal ratio = ratioOf(painter);
    const QTransform transform = painter.combinedTransform();
    const QPointF corner = transform.map(target.topLeft()) * ratio;
    return transform.type() <= QTransform::TxTranslate && isWhole(corner.x()) && isWhole(corner.y()) &&
           qFuzzyCompare(target.width() * ratio, qreal(pixels.width())) &&
           qFuzzyCompare(target.height() * ratio, qreal(pixels.height()));
}

// Draws a pixmap of the device's pixels (a cover, a layer made by cachedLayer) over `target`. Where
// its pixels fall exactly on the device's, as they do in the grid, smoothing would change nothing but
// takes Qt's slow path, many times slower than a plain copy; it is left on for the rest.
void drawPixels(QPainter &painter, const QRectF &target, const QPixmap &pixmap)
{
    const bool exact = fallsOnPixels(painter, target, pixmap.size());
    const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    if (exact)
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawPixmap(target, pixmap, QRectF(pixmap.rect()));
    if (exact)
        painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

// The grey square with the note, its corners rounded, `side` wide; on a clear ground, or laid over an
// opaque `backdrop`.
QPixmap placeholderLayer(qreal side, qreal ratio, const QPalette &palette, const QColor &backdrop = {})
{
    const QColor fill = SystemColors::color(SystemColor::Quaternary, palette);
    const QColor symbol = SystemColors::color(SystemColor::Tertiary, palette);
    const qreal symbolSize = tileStyle().placeholderSymbol;
    // Every placeholder in view asks at every paint, mostly with what the one before asked: the key is
    // spelled out again only when that changes.
    struct Named {
        qreal side = -1;
        qreal ratio = 0;
        QRgb fill = 0;
        QRgb symbol = 0;
        qreal symbolSize = 0;
        QRgb backdrop = 0; // none: a clear ground
        QString key;
    };
    static Named last;
    const QRgb ground = backdrop.isValid() && backdrop.alpha() == 255 ? backdrop.rgba() : 0;
    if (side != last.side || ratio != last.ratio || fill.rgba() != last.fill ||
        symbol.rgba() != last.symbol || symbolSize != last.symbolSize || ground != last.backdrop) {
        last = {side,
                ratio,
                fill.rgba(),
                symbol.rgba(),
                symbolSize,
                ground,
                QStringLiteral("quenlark-album-placeholder-%1-%2-%3-%4-%5-%6")
                    .arg(side)
                    .arg(ratio)
                    .arg(fill.rgba(), 0, 16)
                    .arg(symbol.rgba(), 0, 16)
                    .arg(symbolSize)
                    .arg(ground, 0, 16)};
    }
    if (ground != 0) {
        // The clear placeholder blended once over the backdrop, as it would be at every paint. Looking the
        // clear one up names it in `last`, hence the copy of this one's key.
        const QString key = last.key;
        return cachedLayer(
            key, QSizeF(side, side), ratio,
            [&](QPainter &painter) {
                drawPixels(painter, QRectF(0, 0, side, side), placeholderLayer(side, ratio, palette));
            },
            backdrop);
    }
    return cachedLayer(last.key, QSizeF(side, side), ratio, [&](QPainter &painter) {
        const QRectF square(0, 0, side, side);
        QPainterPath rounded;
        rounded.addRoundedRect(square, AlbumCell::kCornerRadius, AlbumCell::kCornerRadius);
        painter.setClipPath(rounded);
        paintPlaceholder(painter, square, palette);
    });
}

// How far the playing shadow's layer reaches past the cover on every side.
constexpr int kShadowMargin = AlbumCell::kShadowRadius + 1;

// The playing shadow around a cover `side` wide, on a layer kShadowMargin larger on every side.
QPixmap shadowLayer(qreal side, qreal ratio)
{
    const QString key = QStringLiteral("quenlark-album-shadow-%1-%2").arg(side).arg(ratio);
    const qreal layerSide = side + 2 * kShadowMargin;
    return cachedLayer(key, QSizeF(layerSide, layerSide), ratio, [&](QPainter &painter) {
        paintShadow(painter, QRectF(kShadowMargin, kShadowMargin, side, side), AlbumCell::kShadowRadius);
    });
}

// The speaker marker, 4 px in from the lower right corner of the cover.
void paintPlayingMarker(QPainter &painter, const QRectF &square, const QPalette &palette)
{
    const qreal glyph = tileStyle().markerGlyph;
    const qreal side = glyph + 2 * kMarkerPadding;
    const QRectF marker(square.right() - kMarkerPadding - side, square.bottom() - kMarkerPadding - side, side,
                        side);
    QPainterPath shape;
    shape.addRoundedRect(marker, kMarkerRadius, kMarkerRadius);
    painter.save();
    painter.setClipPath(shape, Qt::IntersectClip);
    MaterialBackground::paint(painter, marker, palette);
    painter.restore();
    Symbols::paint(painter, marker.adjusted(kMarkerPadding, kMarkerPadding, -kMarkerPadding, -kMarkerPadding),
                   QStringLiteral("speaker.wave.2.fill"), SystemColors::color(SystemColor::Primary, palette));
}

// Breaks `text` into at most `maxLines` lines of `width`, the last one elided, as they are shown
// centred under the cover.
QStringList lines(const QString &text, const QFont &font, qreal width, int maxLines)
{
    const QFontMetricsF metrics(font);
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList parts;
    for (int line = 0; line < maxLines; ++line) {
        QTextLine textLine = layout.createLine();
        if (!textLine.isValid())
            break;
        textLine.setLineWidth(width);
        QString part = text.mid(textLine.textStart(), textLine.textLength()).trimmed();
        if (line == maxLines - 1 && textLine.textStart() + textLine.textLength() < text.size())
            part = metrics.elidedText(text.mid(textLine.textStart()).simplified(), Qt::ElideRight, width);
        parts.append(part);
    }
    layout.endLayout();
    return parts;
}

// One line of text under a tile, shaped once for the paint device, with its width for centring and the
// size of what it draws.
struct TextLine {
    std::shared_ptr<QTextLayout> layout;
    qreal width = 0;
    QSizeF bounds;
};

// A line already broken and elided is laid out without a limit, so that it is never wrapped again.
constexpr qreal kUnlimitedWidth = 0x01000000;

QList<TextLine> shapedLines(const QStringList &parts, const QFont &font, const QPainter &painter)
{
    QTextOption option;
    option.setTextDirection(painter.layoutDirection());
    QList<TextLine> lines;
    for (const QString &part : parts) {
        auto layout = std::make_shared<QTextLayout>(part, font, painter.device());
        layout->setTextOption(option);
        layout->setCacheEnabled(true);
        layout->beginLayout();
        QTextLine line = layout->createLine();
        qreal width = 0;
        if (line.isValid()) {
            line.setLineWidth(kUnlimitedWidth);
            line.setPosition(QPointF());
            width = line.horizontalAdvance();
        }
        layout->endLayout();
        const QSizeF bounds = layout->boundingRect().size();
        lines.append({std::move(layout), width, bounds});
    }
    return lines;
}

// The texts under a tile, broken, elided and shaped once for a width and kept for the next paint.
struct TileTexts {
    QList<TextLine> title; // one or two lines
    QList<TextLine> artist;
};

// What the texts under a tile depend on besides the style.
struct TileTextsKey {
    QString title;
    QString artist;
    int width = 0;
    qreal ratio = 1;
    int dpi = 0;
    Qt::LayoutDirection direction = Qt::LeftToRight;

    bool operator==(const TileTextsKey &) const = default;
};

size_t qHash(const TileTextsKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.title, key.artist, key.width, key.ratio, key.dpi, int(key.direction));
}

// Enough for every tile on a large screen and several screens' worth of scrolling back, at about 3 KB
// a tile.
constexpr int kCachedTileTexts = 1000;

QCache<TileTextsKey, TileTexts> &tileTextsCache()
{
    static QCache<TileTextsKey, TileTexts> cache(kCachedTileTexts);
    // The laid-out texts hold fonts, which must go before the application does.
    static const bool emptiedWithTheApplication = [] {
        qAddPostRoutine([] { tileTextsCache().clear(); });
        return true;
    }();
    Q_UNUSED(emptiedWithTheApplication)
    return cache;
}

const TileTexts &tileTexts(const Album &album, int width, const TileStyle &style, const QPainter &painter)
{
    QCache<TileTextsKey, TileTexts> &cache = tileTextsCache();
    static int generation = 0;
    if (generation != style.generation) {
        cache.clear();
        generation = style.generation;
    }
    const QPaintDevice *device = painter.device();
    TileTextsKey key{album.title,
                     album.artist,
                     width,
                     device->devicePixelRatioF(),
                     device->logicalDpiY(),
                     painter.layoutDirection()};
    if (const TileTexts *known = cache.object(key))
        return *known;
    auto *texts =
        new TileTexts{shapedLines(lines(album.title, style.title, width, 2), style.title, painter),
                      shapedLines(lines(album.artist, style.artist, width, 1), style.artist, painter)};
    cache.insert(std::move(key), texts);
    return *texts;
}

// Draws the lines one under the other from `top`, each centred in the column and cut off at its
// edges; gives the height they took.
qreal paintCentredLines(QPainter &painter, qreal left, qreal width, qreal top, const QList<TextLine> &lines,
                        const QFont &font, qreal lineHeight)
{
    painter.setFont(font);
    qreal y = top;
    for (const TextLine &line : lines) {
        const QRectF box(left, y, width, lineHeight);
        const QPointF origin(left + (width - line.width) / 2, y);
        const bool overflows = !box.contains(QRectF(origin, line.bounds));
        if (overflows) {
            painter.save();
            painter.setClipRect(box, Qt::IntersectClip);
        }
        line.layout->draw(&painter, origin);
        if (overflows)
            painter.restore();
        y += lineHeight;
    }
    return y - top;
}

} // namespace

AlbumCell::AlbumCell(const Album &album, bool isPlaying, QWidget *parent)
    : QWidget(parent), m_album(album), m_isPlaying(isPlaying)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(&AlbumCoverLoader::shared(), &AlbumCoverLoader::loaded, this, &AlbumCell::onCoverLoaded);
}

AlbumCell::~AlbumCell()
{
    if (AlbumCoverLoader *loader = AlbumCoverLoader::sharedIfMade())
        loader->release(this);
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
    const TileStyle &style = tileStyle();
    const int title = int(std::ceil(style.titleLineHeight)) * 2;
    const int artist = int(std::ceil(style.artistLineHeight));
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

void AlbumCell::paint(QPainter &painter, const QRect &rect, const Album &album, bool isPlaying,
                      const QPixmap &cover, const QPalette &palette, const QColor &backdrop)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF square = coverRect(rect);
    const qreal ratio = ratioOf(painter);
    if (isPlaying)
        drawPixels(painter, square.adjusted(-kShadowMargin, -kShadowMargin, kShadowMargin, kShadowMargin),
                   shadowLayer(square.width(), ratio));

    // Covers come with their corners rounded already (see AlbumCoverLoader). The placeholder laid over the
    // backdrop is the same to the pixel only where it is copied one to one.
    if (cover.isNull()) {
        const QSize pixels(int(std::ceil(square.width() * ratio)), int(std::ceil(square.height() * ratio)));
        const bool onBackdrop = !isPlaying && fallsOnPixels(painter, square, pixels);
        drawPixels(painter, square,
                   placeholderLayer(square.width(), ratio, palette, onBackdrop ? backdrop : QColor()));
    } else {
        drawPixels(painter, square, cover);
    }
    if (isPlaying)
        paintPlayingMarker(painter, square, palette);

    const TileStyle &style = tileStyle();
    const TileTexts &texts = tileTexts(album, rect.width(), style, painter);
    const qreal titleTop = square.bottom() + kSpacing;
    painter.setPen(SystemColors::color(SystemColor::Primary, palette));
    const qreal titleUsed = paintCentredLines(painter, square.left(), square.width(), titleTop, texts.title,
                                              style.title, style.titleLineHeight);
    painter.setPen(SystemColors::color(SystemColor::Secondary, palette));
    paintCentredLines(painter, square.left(), square.width(), titleTop + titleUsed + kSpacing, texts.artist,
                      style.artist, style.artistLineHeight);
    painter.restore();
}

QRegion AlbumCell::opaquePart(const QRect &rect, bool isPlaying, const QPixmap &cover, bool coverIsOpaque,
                              const QColor &backdrop, qreal ratio)
{
    const QRect square = coverRect(rect);
    // Whole logical pixels at a ratio of 1 fall on whole device pixels, where the pictures are copied as
    // they are. At other ratios the main window's grid was seen to draw some placeholders clear, over ground
    // left unfilled, so that the page shown before showed through them: there the ground is filled too.
    if (ratio != 1.0)
        return {};
    if (cover.isNull()) {
        if (isPlaying || !backdrop.isValid() || backdrop.alpha() != 255)
            return {};
        return square;
    }
    if (!coverIsOpaque || cover.width() != int(square.width() * ratio))
        return {};
    // The rows between the rounded corners, which lie within the radius (rounded out to whole pixels).
    const int corner = kCornerRadius + 1;
    return square.adjusted(0, corner, 0, -corner);
}

void AlbumCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect tile(0, 0, width(), heightForWidth(width()));
    paint(painter, tile, m_album, m_isPlaying, m_cover, palette());
    // A row that lets the keyboard reach its tiles marks the one that holds the focus on its cover.
    FocusCue::paint(painter, this, coverRect(tile), {}, kCornerRadius);
}

int AlbumCell::coverPixels() const
{
    return int(std::ceil(width() * devicePixelRatioF()));
}

AlbumCoverLoader::Cover AlbumCell::knownCover() const
{
    return AlbumCoverLoader::shared().cover(m_album, coverPixels(), devicePixelRatioF());
}

void AlbumCell::takeKnownCover()
{
    if (!m_cover.isNull() || width() <= 0)
        return;
    const AlbumCoverLoader::Cover known = knownCover();
    if (known.state == AlbumCoverLoader::State::Loaded)
        m_cover = known.pixmap;
}

void AlbumCell::requestCover()
{
    if (width() > 0)
        AlbumCoverLoader::shared().request(m_album, coverPixels(), devicePixelRatioF(), this);
}

void AlbumCell::onCoverLoaded(const QString &albumId)
{
    if (albumId != m_album.id)
        return;
    const AlbumCoverLoader::Cover known = knownCover();
    if (known.state == AlbumCoverLoader::State::Unknown)
        return; // another size of the same album
    if (known.pixmap.cacheKey() == m_cover.cacheKey())
        return; // the same picture, or still none: the placeholder stays as painted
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
    const AlbumCoverLoader::Cover known = knownCover();
    if (known.state == AlbumCoverLoader::State::Loaded)
        m_cover = known.pixmap;
    else
        requestCover(); // the old size's cover stays until the new one arrives
}
