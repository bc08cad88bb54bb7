/*
 * Turns symbol names into single-colour images. Symbols::image first asks the desktop icon theme
 * for the symbolic variant named in themeNames and recolours it; when that fails or comes back at
 * another size, compose splits the name into base, fill, enclosure and badge, and drawComposition
 * draws those onto a transparent square scaled to the 24-unit glyph box. Symbols::paint reaches
 * the same images through paintedImage, a mutex-guarded cache bounded by pixel bytes, and draws
 * them at the device pixel ratio. One atomic flag, read on each call, switches the theme lookup
 * off for every thread.
 */
#include "platform/Symbols.h"

#include "platform/SymbolGlyphs.h"
#include "platform/SymbolIconEngine.h"

#include <QCache>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>

#include <atomic>
#include <cmath>
#include <functional>

namespace {

// Atomic so setThemeIconsEnabled may be called from any thread while others draw.
std::atomic_bool themeIconsEnabled{true};

// Symbol name -> freedesktop icon name, for the symbols the desktop's icon themes draw well.
const QHash<QString, QString> &themeNames()
{
    // Looked up by the whole name, so "exclamationmark.triangle" and its ".fill" form both ask for
    // the same theme icon.
    static const QHash<QString, QString> table = {
        {QStringLiteral("play.fill"), QStringLiteral("media-playback-start")},
        {QStringLiteral("pause.fill"), QStringLiteral("media-playback-pause")},
        {QStringLiteral("stop.fill"), QStringLiteral("media-playback-stop")},
        {QStringLiteral("forward.fill"), QStringLiteral("media-skip-forward")},
        {QStringLiteral("backward.fill"), QStringLiteral("media-skip-backward")},
        {QStringLiteral("xmark"), QStringLiteral("window-close")},
        {QStringLiteral("checkmark"), QStringLiteral("object-select")},
        {QStringLiteral("chevron.left"), QStringLiteral("go-previous")},
        {QStringLiteral("chevron.right"), QStringLiteral("go-next")},
        {QStringLiteral("chevron.up"), QStringLiteral("go-up")},
        {QStringLiteral("chevron.down"), QStringLiteral("go-down")},
        {QStringLiteral("plus"), QStringLiteral("list-add")},
        {QStringLiteral("magnifyingglass"), QStringLiteral("edit-find")},
        {QStringLiteral("star.fill"), QStringLiteral("starred")},
        {QStringLiteral("star"), QStringLiteral("non-starred")},
        {QStringLiteral("trash"), QStringLiteral("user-trash")},
        {QStringLiteral("info.circle"), QStringLiteral("dialog-information")},
        {QStringLiteral("exclamationmark.triangle"), QStringLiteral("dialog-warning")},
        {QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("dialog-warning")},
        {QStringLiteral("music.note"), QStringLiteral("audio-x-generic")},
        {QStringLiteral("list.bullet"), QStringLiteral("view-list")},
        {QStringLiteral("headphones"), QStringLiteral("audio-headphones")},
        {QStringLiteral("speaker.wave.2.fill"), QStringLiteral("audio-volume-high")},
        {QStringLiteral("hifispeaker"), QStringLiteral("audio-speakers")},
        {QStringLiteral("server.rack"), QStringLiteral("network-server")},
        {QStringLiteral("gearshape.2"), QStringLiteral("emblem-system")},
        {QStringLiteral("folder.badge.plus"), QStringLiteral("folder-new")},
        {QStringLiteral("doc.on.doc"), QStringLiteral("edit-copy")},
        {QStringLiteral("arrow.triangle.2.circlepath"), QStringLiteral("view-refresh")},
        {QStringLiteral("calendar"), QStringLiteral("x-office-calendar")},
        {QStringLiteral("book"), QStringLiteral("accessories-dictionary")},
        {QStringLiteral("person.fill"), QStringLiteral("avatar-default")},
        {QStringLiteral("photo"), QStringLiteral("image-x-generic")},
        {QStringLiteral("ellipsis.circle"), QStringLiteral("view-more")},
        {QStringLiteral("antenna.radiowaves.left.and.right"), QStringLiteral("network-wireless")},
    };
    return table;
}

// The names the program uses, so previews and tests can walk them; any other composed name works too.
const QStringList &tableNames()
{
    // Only read by knownNames; compose and image accept names that are not listed here.
    static const QStringList names = {
        QStringLiteral("play.fill"),
        QStringLiteral("pause.fill"),
        QStringLiteral("stop.fill"),
        QStringLiteral("forward.fill"),
        QStringLiteral("backward.fill"),
        QStringLiteral("play.circle"),
        QStringLiteral("play.circle.fill"),
        QStringLiteral("xmark"),
        QStringLiteral("xmark.circle.fill"),
        QStringLiteral("checkmark.circle"),
        QStringLiteral("checkmark.circle.fill"),
        QStringLiteral("checkmark.seal"),
        QStringLiteral("checkmark.seal.fill"),
        QStringLiteral("chevron.left"),
        QStringLiteral("chevron.right"),
        QStringLiteral("chevron.up"),
        QStringLiteral("chevron.down"),
        QStringLiteral("chevron.left.circle.fill"),
        QStringLiteral("chevron.right.circle.fill"),
        QStringLiteral("plus"),
        QStringLiteral("plus.circle"),
        QStringLiteral("minus.circle"),
        QStringLiteral("minus.circle.fill"),
        QStringLiteral("star"),
        QStringLiteral("star.fill"),
        QStringLiteral("magnifyingglass"),
        QStringLiteral("music.note"),
        QStringLiteral("music.note.house"),
        QStringLiteral("music.quarternote.3"),
        QStringLiteral("waveform"),
        QStringLiteral("waveform.path"),
        QStringLiteral("waveform.path.ecg"),
        QStringLiteral("waveform.badge.magnifyingglass"),
        QStringLiteral("wave.3.right"),
        QStringLiteral("person.fill"),
        QStringLiteral("person.2.fill"),
        QStringLiteral("person.badge.key"),
        QStringLiteral("person.badge.key.fill"),
        QStringLiteral("building.2"),
        QStringLiteral("globe"),
        QStringLiteral("tag"),
        QStringLiteral("tag.fill"),
        QStringLiteral("trash"),
        QStringLiteral("info.circle"),
        QStringLiteral("exclamationmark.triangle"),
        QStringLiteral("exclamationmark.triangle.fill"),
        QStringLiteral("list.bullet"),
        QStringLiteral("headphones"),
        QStringLiteral("speaker.wave.2.fill"),
        QStringLiteral("hifispeaker"),
        QStringLiteral("server.rack"),
        QStringLiteral("antenna.radiowaves.left.and.right"),
        QStringLiteral("gearshape"),
        QStringLiteral("gearshape.2"),
        QStringLiteral("folder.badge.plus"),
        QStringLiteral("paintbrush"),
        QStringLiteral("laptopcomputer"),
        QStringLiteral("tv"),
        QStringLiteral("doc.on.doc"),
        QStringLiteral("doc.richtext"),
        QStringLiteral("photo.on.rectangle"),
        QStringLiteral("photo.on.rectangle.angled"),
        QStringLiteral("calendar"),
        QStringLiteral("mappin"),
        QStringLiteral("book"),
        QStringLiteral("chart.bar"),
        QStringLiteral("chart.bar.fill"),
        QStringLiteral("bolt.fill"),
        QStringLiteral("circle.grid.3x3"),
        QStringLiteral("circle.circle"),
        QStringLiteral("square.stack.fill"),
        QStringLiteral("arrow.up"),
        QStringLiteral("arrow.down"),
        QStringLiteral("arrow.down.circle"),
        QStringLiteral("arrow.left.arrow.right"),
        QStringLiteral("arrow.triangle.swap"),
        QStringLiteral("arrow.triangle.2.circlepath"),
        QStringLiteral("arrow.trianglehead.clockwise"),
        QStringLiteral("quote.bubble"),
        QStringLiteral("text.quote"),
        QStringLiteral("text.badge.plus"),
        QStringLiteral("text.badge.xmark"),
        QStringLiteral("wand.and.stars"),
        QStringLiteral("pianokeys"),
        QStringLiteral("cable.connector"),
        QStringLiteral("barcode.viewfinder"),
        QStringLiteral("ellipsis.circle"),
        QStringLiteral("pip"),
    };
    return names;
}

// Ring outlines the glyph inside a circle; Disc punches the glyph out of a solid circle.
enum class Enclosure { None, Ring, Disc };

// A symbol name taken apart: base glyph, solid or outline, enclosure and badge.
struct Composition {
    QString base;
    bool fill = false;
    Enclosure enclosure = Enclosure::None;
    QString badge;
    // False makes drawComposition draw the placeholder square instead of any glyph.
    bool known = false;
};

// Suffixes are peeled from the end in a fixed order, so ".fill" must come last. Traces:
// "xmark.circle.fill" gives base "xmark", fill, Disc; "person.badge.key.fill" gives base "person",
// fill, badge "key".
Composition compose(QString name)
{
    Composition c;
    // A name that is itself a glyph, such as "music.note.house", is never split.
    if (SymbolGlyphs::has(name)) {
        c.base = name;
        c.known = true;
        return c;
    }
    // Five is the length of ".fill".
    if (name.endsWith(QLatin1String(".fill"))) {
        c.fill = true;
        name.chop(5);
    }
    // A ".circle" that belongs to a glyph's own name stays part of the base; seven is the length
    // of ".circle".
    if (name.endsWith(QLatin1String(".circle")) && !SymbolGlyphs::has(name)) {
        name.chop(7);
        c.enclosure = c.fill ? Enclosure::Disc : Enclosure::Ring;
    }
    const int badgeAt = name.indexOf(QLatin1String(".badge."));
    // Seven skips ".badge."; a name that starts with ".badge." (position 0) is not split.
    if (badgeAt > 0) {
        c.badge = name.mid(badgeAt + 7);
        name.truncate(badgeAt);
    }
    c.base = name;
    // Known only when the base and any badge are both glyphs.
    c.known = SymbolGlyphs::has(c.base) && (c.badge.isEmpty() || SymbolGlyphs::has(c.badge));
    return c;
}

// Maps the glyph box's centre (12, 12) onto (cx, cy): at scale 0.55 the glyph fills 13.2 units,
// and at 0.5 around (18, 18) it spans 12 to 24.
void drawScaled(QPainter &p, qreal cx, qreal cy, qreal scale, const std::function<void()> &draw)
{
    p.save();
    p.translate(cx, cy);
    p.scale(scale, scale);
    p.translate(-12, -12);
    draw();
    p.restore();
}

// Draws the composed symbol on a transparent layer whose painter is scaled to the 24 x 24 box.
void drawComposition(QPainter &p, const Composition &c, const QColor &color)
{
    // The placeholder is a 14-unit square centred in the box, so an unknown name still shows
    // something.
    p.setRenderHint(QPainter::Antialiasing);
    if (!c.known) {
        p.setPen(QPen(color, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(5, 5, 14, 14), 3, 3);
        return;
    }
    // The composition's own fill only chooses the enclosure here: inside a Ring the glyph is
    // always outlined, inside a Disc always solid.
    switch (c.enclosure) {
    case Enclosure::None:
        SymbolGlyphs::draw(p, c.base, c.fill, color);
        break;
    case Enclosure::Ring:
        p.setPen(QPen(color, 1.8));
        p.setBrush(Qt::NoBrush);
        // Radius 10.5 plus half the 1.8 pen reaches 11.4, inside the 12-unit half box.
        p.drawEllipse(QPointF(12, 12), 10.5, 10.5);
        drawScaled(p, 12, 12, 0.55, [&] { SymbolGlyphs::draw(p, c.base, false, color); });
        break;
    case Enclosure::Disc:
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QPointF(12, 12), 11.5, 11.5);
        // Clear wipes the glyph's pixels to transparency, leaving a hole in the disc; SourceOver
        // is restored so later strokes paint normally.
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        drawScaled(p, 12, 12, 0.55, [&] { SymbolGlyphs::draw(p, c.base, true, color); });
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        break;
    }
    if (!c.badge.isEmpty()) {
        // The 7.5 hole around the badge's 6-unit half size leaves a 1.5-unit gap between badge and
        // symbol.
        QPainterPath hole;
        hole.addEllipse(QPointF(18, 18), 7.5, 7.5);
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.fillPath(hole, Qt::black);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // Badges are always drawn solid, whatever the base's fill.
        drawScaled(p, 18, 18, 0.5, [&] { SymbolGlyphs::draw(p, c.badge, true, color); });
    }
}

// Returns a null image when theming is off, the name has no mapping, or the theme lacks the
// "-symbolic" variant; a plain variant is never used.
QImage themeImage(const QString &name, QSize size, const QColor &color)
{
    if (!themeIconsEnabled.load())
        return {};
    const QString themeName = Symbols::themeIconName(name);
    if (themeName.isEmpty())
        return {};
    const QString symbolic = themeName + QStringLiteral("-symbolic");
    if (!QIcon::hasThemeIcon(symbolic))
        return {};
    // The theme may hand back a smaller pixmap than asked for, which Symbols::image then rejects
    // by size.
    QImage image = QIcon::fromTheme(symbolic).pixmap(size).toImage().convertToFormat(
        QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    // Symbolic icons are single-colour shapes: keep their coverage, take our colour.
    QPainter p(&image);
    // SourceIn keeps each pixel's coverage and replaces its colour, so a half-covered edge pixel
    // becomes `color` at half alpha.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(image.rect(), color);
    return image;
}

// The images that widgets paint, by everything that shapes them: a row of stars or buttons repaints the
// same few symbols over and over, and drawing one from its paths costs far more than copying it.
QImage paintedImage(const QString &name, QSize pixelSize, const QColor &color)
{
    static QMutex guard;
    // The cost is bytes, 4 << 20 = 4,194,304 in all: a 32 x 32 image costs 4,096, so about a
    // thousand of them fit.
    static QCache<QString, QImage> images(4 << 20); // bytes of pixels
    const bool themed = themeIconsEnabled.load();
    // The theme name enters the key only while theming is on, so toggling the flag or switching
    // theme makes new keys instead of returning stale images.
    const QString key = QStringLiteral("%1|%2x%3|%4|%5")
                            .arg(name)
                            .arg(pixelSize.width())
                            .arg(pixelSize.height())
                            .arg(color.rgba64().operator quint64())
                            .arg(themed ? QIcon::themeName() : QString());
    {
        const QMutexLocker locked(&guard);
        if (const QImage *known = images.object(key))
            return *known;
    }
    // Drawn outside the lock; two threads missing the same key both draw, and the later insert
    // replaces the earlier entry.
    QImage drawn = Symbols::image(name, pixelSize, color);
    const QMutexLocker locked(&guard);
    // The cache takes the heap copy; the cost is at least 1, so a zero-byte null image still
    // counts.
    images.insert(key, new QImage(drawn), qsizetype(std::max<qint64>(1, drawn.sizeInBytes())));
    return drawn;
}

} // namespace

namespace Symbols {

QIcon icon(const QString &name, const QColor &color)
{
    return QIcon(new SymbolIconEngine(name, color));
}

QIcon icon(const QString &name, SystemColor color)
{
    return QIcon(new SymbolIconEngine(name, color));
}

QImage image(const QString &name, QSize pixelSize, const QColor &color)
{
    // Zero or negative width or height gives a null image.
    if (pixelSize.isEmpty())
        return {};
    QImage fromTheme = themeImage(name, pixelSize, color);
    if (!fromTheme.isNull() && fromTheme.size() == pixelSize)
        return fromTheme;

    QImage image(pixelSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // Fits the largest centred square: 40 x 24 gives side 24, shifted 8 right, scale 1; 48 x 48
    // gives scale 2.
    const qreal side = std::min(pixelSize.width(), pixelSize.height());
    p.translate((pixelSize.width() - side) / 2.0, (pixelSize.height() - side) / 2.0);
    p.scale(side / 24.0, side / 24.0);
    drawComposition(p, compose(name), color);
    return image;
}

void paint(QPainter &painter, const QRectF &rect, const QString &name, const QColor &color)
{
    // A painter with no device is treated as ratio 1.
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const qreal side = std::min(rect.width(), rect.height());
    if (side <= 0)
        return;
    // Rounds up so the image is never coarser than the screen: side 16.5 at ratio 1.5 gives 24.75,
    // so 25 pixels.
    const QSize pixels(int(std::ceil(side * dpr)), int(std::ceil(side * dpr)));
    QImage img = paintedImage(name, pixels, color);
    // The ratio makes drawImage treat the pixels as logical size; the target is the centred square
    // of the shorter side.
    img.setDevicePixelRatio(dpr);
    const QRectF target(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    painter.drawImage(target, img);
}

QString themeIconName(const QString &name)
{
    return themeNames().value(name);
}

bool isKnown(const QString &name)
{
    // Says nothing about the theme: a name the theme draws still reports false if no glyph
    // composes it.
    return compose(name).known;
}

QStringList knownNames()
{
    return tableNames();
}

void setThemeIconsEnabled(bool enabled)
{
    // Takes effect on the next image request; cached images made under the old setting sit under
    // other keys.
    themeIconsEnabled.store(enabled);
}

} // namespace Symbols
