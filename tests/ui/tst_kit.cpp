/*
 * Qt Test cases for the UI kit: symbols and icon themes, text styles, focus-cue contrast, DR
 * badges and bars, image painting, popover and window placement, popovers, sheets, queue requests
 * and cursors. Widgets are rendered over a white light palette, and single pixels are checked
 * against colours built with the same blend arithmetic the kit is expected to use. Row structs
 * carry the data-driven cases into the `_data` slots. initTestCase turns theme icons off so
 * symbols come from the kit's own drawings, and the icon-theme case turns them on only briefly.
 * sampleSheetRenders lays out one of every piece and passes the picture to the screenshot helper.
 */
#include "platform/Symbols.h"
#include "platform/TextStyles.h"
#include "support/TestEnvironment.h"
#include "support/TestImages.h"
#include "ui/kit/AppTheme.h"
#include "ui/kit/DRBadge.h"
#include "ui/kit/DRBar.h"
#include "ui/kit/DisplayRules.h"
#include "ui/kit/FocusCue.h"
#include "ui/kit/ImageFill.h"
#include "ui/kit/MaterialBackground.h"
#include "ui/kit/PointingHand.h"
#include "ui/kit/Popover.h"
#include "ui/kit/PopoverToggle.h"
#include "ui/kit/ProminentButton.h"
#include "ui/kit/QueueRequests.h"
#include "ui/kit/Sheet.h"
#include "ui/kit/SymbolButton.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/kit/TextLabel.h"
#include "ui/kit/WindowPlacement.h"

#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <functional>

namespace {

// Window white and text black, so that translucent paint in a grab can be predicted as a blend
// over white.
QPalette lightPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, Qt::white);
    p.setColor(QPalette::WindowText, Qt::black);
    return p;
}

// The colour `over` at `opacity` laid on `under`.
QColor blend(const QColor &under, const QColor &over, qreal opacity)
{
    // Rounds each channel to the nearest integer. For example, under 255, over 0 and opacity 0.6
    // give lround(255 * 0.4) = 102. Alpha is ignored, so the result is always opaque.
    const auto mix = [&](int a, int b) { return int(std::lround(a * (1 - opacity) + b * opacity)); };
    return QColor(mix(under.red(), over.red()), mix(under.green(), over.green()),
                  mix(under.blue(), over.blue()));
}

// Compares only red, green and blue, each within `tolerance`, and ignores alpha. The slack absorbs
// rounding and antialiasing.
bool near(const QColor &a, const QColor &b, int tolerance = 3)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

// Auto-fill makes grab() paint the palette's white window first, so what the widget draws
// composites over white, as the expected colours assume.
QImage render(QWidget &w)
{
    w.setPalette(lightPalette());
    w.setAutoFillBackground(true);
    return w.grab().toImage();
}

// Counts pixels with any coverage at all. On a format without alpha, every pixel counts.
int inkedPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0;
    return count;
}

// A picture whose every pixel differs from its neighbours, so a shift or a scale shows: `size` in device
// pixels at `ratio`; with `alpha`, premultiplied and see-through towards its right edge.
QImage patterned(QSize size, qreal ratio, bool alpha)
{
    // The opaque variant uses RGB32, so painting it involves no blending of its own.
    QImage image(size, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            // Alpha falls linearly from 255 at x = 0. For example, at width 60, x = 30 gives 255 -
            // 127 = 128, and the last column is about 255/width.
            const int a = alpha ? 255 - x * 255 / size.width() : 255;
            // The format is premultiplied, so colours must be scaled by alpha before storing. For
            // opaque pixels qPremultiply changes nothing.
            image.setPixel(x, y, qPremultiply(qRgba((x * 37) % 256, (y * 53) % 256, (x * y) % 256, a)));
        }
    // The logical size becomes `size` / `ratio`. For example, 120 x 80 at ratio 2 is 60 x 40
    // points, which exactly fills the 60 x 40 target.
    image.setDevicePixelRatio(ratio);
    return image;
}

// One paintImage case: the picture's pixel size and transparency, and the painter's opacity,
// device pixel ratio and translation.
struct ImagePaintRow {
    // Equal to the target rect times `ratio` when the picture is made for its place. Otherwise
    // drawImage-style scaling is expected.
    QSize pixels; // the picture's, in device pixels
    bool alpha = false;
    qreal opacity = 1;
    qreal ratio = 1;
    // Applied to the painter before painting. A default point means no shift.
    QPoint translation;
};

// What a focus ring lies on: a fill over a window of the palette, whose highlight is the ring's first choice.
struct FocusGroundRow {
    // Opaque colour behind the fill. It is also what a translucent fill is composited over.
    QColor window;
    // Placed in the palette's Highlight role.
    QColor highlight;
    QColor fill; // invalid: the window itself
};

} // namespace

// Needed so QTest::addColumn and QFETCH can carry these structs as row data.
Q_DECLARE_METATYPE(ImagePaintRow)
Q_DECLARE_METATYPE(FocusGroundRow)

class TestKit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Keeps symbol drawings independent of whatever icon theme the test machine has installed.
    void initTestCase() { Symbols::setThemeIconsEnabled(false); }

    // The focus ring stands out from whatever it lies on by 3:1 or more, and its halo stands out from the
    // ring as much; the highlight colour is the ring's wherever it stands out enough itself.
    void focusCueStandsOutFromItsGround_data()
    {
        // Each row gives the window, the highlight, and the fill the ring is drawn over.
        QTest::addColumn<FocusGroundRow>("row");
        const QColor light(0xf5, 0xf5, 0xf7);
        const QColor dark(0x26, 0x26, 0x28);
        const QColor blue(0x30, 0x8c, 0xc6);
        QTest::newRow("light window") << FocusGroundRow{light, blue, {}};
        QTest::newRow("dark window") << FocusGroundRow{dark, blue, {}};
        QTest::newRow("dark window, dark blue highlight") << FocusGroundRow{dark, QColor(0, 0, 128), {}};
        // Alpha 153 is 0.6 of 255. The test composites this fill over `light` to get the real
        // ground.
        QTest::newRow("black at 0.6 over a light window")
            << FocusGroundRow{light, blue, QColor(0, 0, 0, 153)};
        // Given already opaque, so the ground is taken as this colour itself.
        QTest::newRow("white at 0.2 over black") << FocusGroundRow{dark, blue, QColor(51, 51, 51)};
        // The highlight equals the ground here, so the ring has to pick something other than the
        // highlight.
        QTest::newRow("highlight-coloured button") << FocusGroundRow{light, blue, blue};
        // Each theme's accent as a button-like fill, over both a light and a dark window.
        for (const AppTheme &theme : AppTheme::allThemes()) {
            for (const auto &[name, window] : {std::pair{"light", light}, std::pair{"dark", dark}}) {
                QTest::addRow("%s accent, %s window", qPrintable(theme.name), name)
                    << FocusGroundRow{window, blue, theme.accent};
            }
        }
    }
    void focusCueStandsOutFromItsGround()
    {
        QFETCH(FocusGroundRow, row);
        QPalette palette;
        palette.setColor(QPalette::Window, row.window);
        palette.setColor(QPalette::Highlight, row.highlight);
        // An invalid fill tells colorsOver to use the palette's window. The test mirrors this when
        // it computes `ground`.
        const FocusCue::Colors colors = FocusCue::colorsOver(row.fill, palette);
        QColor ground = row.fill.isValid() ? row.fill : row.window;
        // A translucent fill is flattened over the window with blend(). With the 0.6 black row
        // this gives about 0x626263 over 0xf5f5f7.
        if (ground.alpha() < 255)
            ground = blend(row.window, QColor(ground.red(), ground.green(), ground.blue()), ground.alphaF());
        QVERIFY2(FocusCue::contrast(colors.ring, ground) >= FocusCue::kLeastContrast,
                 qPrintable(colors.ring.name() + QLatin1Char(' ') + ground.name()));
        // The halo is checked against the ring, not against the ground.
        QVERIFY(FocusCue::contrast(colors.halo, colors.ring) >= FocusCue::kLeastContrast);
        // The highlight must be kept whenever it already reaches the least contrast against this
        // ground. Otherwise only the contrast checks above apply.
        if (FocusCue::contrast(row.highlight, ground) >= FocusCue::kLeastContrast)
            QCOMPARE(colors.ring.rgb(), row.highlight.rgb());
    }

    void drBadgeIsTintedBackgroundWithDrText()
    {
        DRBadge badge(8);
        // At its size hint the badge has its designed padding, so x = 2 falls inside the left
        // padding before the text.
        badge.resize(badge.sizeHint());
        const QImage image = render(badge);
        // The expected tint is resolved against the same light palette render() applies.
        const QColor orange = SystemColors::color(SystemColor::Orange, lightPalette());
        // Inside the left padding there is only the background: orange at 15 % over white.
        QVERIFY(near(image.pixelColor(2, image.height() / 2), blend(Qt::white, orange, 0.15)));
        // The hint is wider than sizeFor(8) is tall.
        QVERIFY(badge.sizeHint().width() > DRBadge::sizeFor(8).height());
        // Width grows with the badge's argument.
        QVERIFY(DRBadge::sizeFor(12).width() > DRBadge::sizeFor(8).width());
    }

    // paintImage is a faster way to paint what drawImage paints: a picture made for its place, an opaque
    // or a see-through one, at any opacity and pixel ratio, under a translated painter; and anything else
    // (a picture of another size) as drawImage does.
    void paintImageLooksAsDrawImage_data()
    {
        // The target is 60 x 40 points at (5, 9). Every row except the last makes a picture that
        // fits it exactly at its ratio.
        QTest::addColumn<ImagePaintRow>("row");
        QTest::newRow("opaque") << ImagePaintRow{{60, 40}, false, 1, 1, {}};
        QTest::newRow("opaque at 0.4") << ImagePaintRow{{60, 40}, false, 0.4, 1, {}};
        QTest::newRow("see-through at 0.7") << ImagePaintRow{{60, 40}, true, 0.7, 1, {}};
        QTest::newRow("two pixels a point") << ImagePaintRow{{120, 80}, true, 0.5, 2, {}};
        QTest::newRow("translated painter") << ImagePaintRow{{60, 40}, false, 0.6, 1, {7, 3}};
        // 30 x 50 is neither the target's size nor its shape, so it exercises the drawImage
        // fallback.
        QTest::newRow("another size is scaled") << ImagePaintRow{{30, 50}, false, 1, 1, {}};
    }
    void paintImageLooksAsDrawImage()
    {
        QFETCH(ImagePaintRow, row);
        const QRect target(5, 9, 60, 40);
        const auto paintWith = [&](const std::function<void(QPainter &, const QImage &)> &paint) {
            // The background is itself patterned and scaled by `ratio`, so any misplaced or
            // blended pixel changes the result. Converting to premultiplied ARGB gives both paths
            // the same destination format.
            QImage canvas = patterned(QSize(90, 70) * row.ratio, row.ratio, false)
                                .convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QPainter painter(&canvas);
            // Translation and opacity are set before the paint call. paintImage has to honour the
            // painter state as drawImage does.
            painter.translate(row.translation);
            painter.setOpacity(row.opacity);
            paint(painter, patterned(row.pixels, row.ratio, row.alpha));
            painter.end();
            return canvas;
        };
        const QImage fast =
            paintWith([&](QPainter &p, const QImage &image) { paintImage(p, target, image); });
        const QImage reference =
            paintWith([&](QPainter &p, const QImage &image) { p.drawImage(target, image); });
        // Largest per-channel difference anywhere on the canvas. Alpha is not compared, since the
        // canvas is opaque.
        int worst = 0;
        for (int y = 0; y < fast.height(); ++y)
            for (int x = 0; x < fast.width(); ++x) {
                const QRgb a = fast.pixel(x, y);
                const QRgb b = reference.pixel(x, y);
                worst = std::max(
                    {worst, qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b))});
            }
        // Two levels of slack allow for different rounding in the fast path's blending.
        QVERIFY2(worst <= 2, qPrintable(QStringLiteral("differs by %1").arg(worst)));
    }

    void drBarFillsByValue_data()
    {
        QTest::addColumn<int>("dr");
        // The fill's right end is expected at this x in a 100 px bar.
        QTest::addColumn<int>("filledTo"); // of 100 px
        QTest::addColumn<SystemColor>("color");
        // The rows fit a fill of dr / 20 of the width, capped at full: 5 → 25, 10 → 50 and 30 →
        // 100 rather than 150.
        QTest::newRow("DR 5 fills a quarter") << 5 << 25 << SystemColor::Red;
        QTest::newRow("DR 10 fills half") << 10 << 50 << SystemColor::Yellow;
        QTest::newRow("DR 30 fills all") << 30 << 100 << SystemColor::Green;
    }
    void drBarFillsByValue()
    {
        QFETCH(int, dr);
        QFETCH(int, filledTo);
        QFETCH(SystemColor, color);
        DRBar bar(dr);
        // Height 6 puts y = 3 on the bar's middle line.
        bar.resize(100, 6);
        const QImage image = render(bar);
        const QColor fill = SystemColors::color(color, lightPalette());
        // The empty track is taken to be black at the Quaternary colour's alpha, laid over
        // render()'s white.
        const QColor track =
            blend(Qt::white, Qt::black, SystemColors::color(SystemColor::Quaternary).alphaF());
        // Sampling 4 px inside and outside the fill's end stays clear of the antialiased boundary.
        QVERIFY(near(image.pixelColor(filledTo - 4, 3), fill));
        // A full bar has no track left to sample.
        if (filledTo < 100)
            QVERIFY(near(image.pixelColor(filledTo + 4, 3), track, 4));
    }

    void everyNamedSymbolHasItsOwnDrawing()
    {
        const QColor red(Qt::red);
        // Each listed name must be recognised by isKnown and draw something of its own.
        for (const QString &name : Symbols::knownNames()) {
            QVERIFY2(Symbols::isKnown(name), qPrintable(name));
            const QImage image = Symbols::image(name, QSize(24, 24), red);
            // More than 8 inked pixels rules out an empty or nearly empty drawing.
            QVERIFY2(inkedPixels(image) > 8, qPrintable(name));
            // Monochrome: every clearly inked pixel is the requested colour.
            for (int y = 0; y < 24; ++y)
                for (int x = 0; x < 24; ++x) {
                    const QColor c = image.pixelColor(x, y);
                    // Faint antialiased edges below alpha 64 are skipped. Their unpremultiplied
                    // colour is less precise.
                    if (c.alpha() >= 64)
                        QVERIFY2(near(c, red, 8), qPrintable(name));
                }
        }
    }

    void iconThemeSymbolIsUsedAndRecoloured()
    {
        // A one-icon theme whose symbolic play icon is a black square.
        QTemporaryDir themes;
        // Minimal theme layout: an index.theme naming one scalable directory, plus the SVG inside
        // it.
        QDir(themes.path()).mkpath(QStringLiteral("Tiny/scalable/actions"));
        QFile index(themes.filePath(QStringLiteral("Tiny/index.theme")));
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.write("[Icon Theme]\nName=Tiny\nDirectories=scalable/actions\n\n"
                    "[scalable/actions]\nSize=16\nMinSize=8\nMaxSize=512\nType=Scalable\n");
        index.close();
        QFile svg(themes.filePath(QStringLiteral("Tiny/scalable/actions/media-playback-start-symbolic.svg")));
        QVERIFY(svg.open(QIODevice::WriteOnly));
        svg.write("<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'>"
                  "<rect x='0' y='0' width='16' height='16' fill='#000'/></svg>");
        svg.close();

        // The icon theme settings are global to the application, so they are saved and restored to
        // keep later tests unaffected.
        const QStringList savedPaths = QIcon::themeSearchPaths();
        const QString savedTheme = QIcon::themeName();
        QIcon::setThemeSearchPaths({themes.path()});
        QIcon::setThemeName(QStringLiteral("Tiny"));
        Symbols::setThemeIconsEnabled(true);
        // Both images are rendered while the temporary theme is active. The restore that follows
        // does not affect them.
        const QImage themed = Symbols::image(QStringLiteral("play.fill"), QSize(24, 24), Qt::red);
        const QImage drawn = Symbols::image(QStringLiteral("pause.fill"), QSize(24, 24), Qt::red);
        Symbols::setThemeIconsEnabled(false);
        QIcon::setThemeName(savedTheme);
        QIcon::setThemeSearchPaths(savedPaths);

        // The mapping from symbol name to theme icon name does not depend on the theme being
        // active.
        QCOMPARE(Symbols::themeIconName(QStringLiteral("play.fill")), QStringLiteral("media-playback-start"));
        // The theme's square fills the corner the drawn triangle leaves empty, in our colour.
        QVERIFY(near(themed.pixelColor(1, 1), Qt::red, 8));
        QCOMPARE(themed.pixelColor(1, 1).alpha(), 255);
        // A symbol the theme lacks is still drawn here.
        QCOMPARE(drawn.pixelColor(1, 1).alpha(), 0);
        QVERIFY(inkedPixels(drawn) > 8);
    }

    void unknownNameDrawsPlaceholder()
    {
        QVERIFY(!Symbols::isKnown(QStringLiteral("no.such.symbol")));
        // An unrecognised name still yields some ink rather than a blank image.
        QVERIFY(inkedPixels(Symbols::image(QStringLiteral("no.such.symbol"), QSize(24, 24), Qt::black)) > 0);
    }

    void discVariantKnocksTheGlyphOut()
    {
        // At 48 x 48, (24, 24) is the centre where the X's strokes cross, and (24, 8) lies between
        // the upper arms.
        const QImage disc = Symbols::image(QStringLiteral("xmark.circle.fill"), QSize(48, 48), Qt::black);
        const QImage ring = Symbols::image(QStringLiteral("xmark.circle"), QSize(48, 48), Qt::black);
        // The crossing of the X is a hole in the disc and ink inside the ring.
        QCOMPARE(qAlpha(disc.pixel(24, 24)), 0);
        QVERIFY(qAlpha(ring.pixel(24, 24)) > 0);
        // Between the X's arms the disc is solid and the ring is empty.
        QCOMPARE(qAlpha(disc.pixel(24, 8)), 255);
        QCOMPARE(qAlpha(ring.pixel(24, 8)), 0);
    }

    void badgeChangesTheSymbol()
    {
        const QImage folder = Symbols::image(QStringLiteral("folder"), QSize(24, 24), Qt::black);
        const QImage badged = Symbols::image(QStringLiteral("folder.badge.plus"), QSize(24, 24), Qt::black);
        QVERIFY(Symbols::isKnown(QStringLiteral("folder.badge.plus")));
        // Any pixel difference is enough; where the badge sits is not checked.
        QVERIFY(folder != badged);
    }

    void iconDrawsAtAnySizeAndFadesWhenDisabled()
    {
        const QIcon icon = Symbols::icon(QStringLiteral("play.fill"), QColor(Qt::blue));
        // The icon is asked for a size it was not built at. The exact size checked below shows it
        // renders at any size.
        const QImage normal = icon.pixmap(QSize(32, 32)).toImage();
        const QImage disabled = icon.pixmap(QSize(32, 32), QIcon::Disabled).toImage();
        QCOMPARE(normal.size(), QSize(32, 32));
        // (14, 16) lies inside the play glyph, so a normal pixmap is fully opaque there.
        QCOMPARE(qAlpha(normal.pixel(14, 16)), 255);
        // Disabled mode must fade the same pixel to below half coverage.
        QVERIFY(qAlpha(disabled.pixel(14, 16)) < 128);
    }

    void textStylesKeepTheRampAndFollowTheAppFont()
    {
        // The options default to none, so `px(style)` is the plain style's pixel size.
        const auto px = [](TextStyle s, TextStyles::FontOptions o = {}) {
            return TextStyles::font(s, o).pixelSize();
        };
        QVERIFY(px(TextStyle::LargeTitle) > px(TextStyle::Title));
        QVERIFY(px(TextStyle::Title) > px(TextStyle::Title2));
        QVERIFY(px(TextStyle::Title2) > px(TextStyle::Title3));
        QVERIFY(px(TextStyle::Title3) > px(TextStyle::Body));
        QVERIFY(px(TextStyle::Body) > px(TextStyle::Caption));
        // Caption2 may equal Caption but never exceed it. Every other step must shrink.
        QVERIFY(px(TextStyle::Caption) >= px(TextStyle::Caption2));
        QCOMPARE(TextStyles::font(TextStyle::Headline).weight(), QFont::DemiBold);
        QCOMPARE(TextStyles::font(TextStyle::Headline, TextStyles::Bold).weight(), QFont::Bold);
        // QFontInfo reports the font actually resolved, so the check holds only if a fixed-pitch
        // face was really found.
        QVERIFY(QFontInfo(TextStyles::font(TextStyle::Caption, TextStyles::Monospaced)).fixedPitch());

        const QFont saved = QApplication::font();
        QFont big = saved;
        big.setPixelSize(26);
        QApplication::setFont(big);
        // With a 26 px application font, Body equals it and Caption is 6 px smaller.
        QCOMPARE(px(TextStyle::Body), 26);
        QCOMPARE(px(TextStyle::Caption), 20);
        // Restored before the systemFont check, which asks for an explicit size and so must not
        // depend on the app font.
        QApplication::setFont(saved);
        QCOMPARE(TextStyles::systemFont(48).pixelSize(), 48);
    }

    void textLabelFollowsTheSurroundingPalette()
    {
        QWidget parent;
        parent.setPalette(lightPalette());
        // Parented so that the label inherits `parent`'s palette and recolours from it.
        auto *label = new TextLabel(QStringLiteral("12 albums"), TextStyle::Caption2, TextStyles::Bold,
                                    SystemColor::Tertiary, &parent);
        QCOMPARE(label->font(), TextStyles::font(TextStyle::Caption2, TextStyles::Bold));
        QCOMPARE(label->palette().color(QPalette::WindowText),
                 SystemColors::color(SystemColor::Tertiary, lightPalette()));

        QPalette dark;
        dark.setColor(QPalette::Window, QColor(20, 20, 20));
        dark.setColor(QPalette::WindowText, Qt::white);
        // Qt propagates the new palette to the child. The label's text colour must be recomputed
        // as Tertiary for the dark palette.
        parent.setPalette(dark);
        QCOMPARE(label->palette().color(QPalette::WindowText),
                 SystemColors::color(SystemColor::Tertiary, dark));
        // The colour role persists: after the switch, Red is still resolved against the dark
        // palette.
        label->setColor(SystemColor::Red);
        QCOMPARE(label->palette().color(QPalette::WindowText), SystemColors::color(SystemColor::Red, dark));
    }

    void popoverPlacement_data()
    {
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<int>("edge");
        QTest::addColumn<QRect>("expected");
        // All cases use a 1024 x 768 screen. The expected rects imply a 6 px gap: centre x 420 -
        // 100 = 320, and y = 120 + 6 = 126.
        QTest::newRow("below, centred")
            << QRect(400, 100, 40, 20) << int(Qt::BottomEdge) << QRect(320, 126, 200, 100);
        // Below would end at 720 + 6 + 100 = 826, past 768, so it flips above to 700 - 6 - 100 =
        // 594.
        QTest::newRow("flips above near the bottom")
            << QRect(400, 700, 40, 20) << int(Qt::BottomEdge) << QRect(320, 594, 200, 100);
        // Centred, it would span 900 to 1100, so it is pushed back to 1024 - 200 = 824.
        QTest::newRow("kept inside the right edge")
            << QRect(980, 100, 40, 20) << int(Qt::BottomEdge) << QRect(824, 126, 200, 100);
        // Left of the anchor would start at 10 - 6 - 200 < 0, so it goes right at 50 + 6 = 56,
        // centred vertically at 310 - 50 = 260.
        QTest::newRow("left flips right at the screen edge")
            << QRect(10, 300, 40, 20) << int(Qt::LeftEdge) << QRect(56, 260, 200, 100);
        // 500 px fit neither under an anchor at 500 nor over it: it goes on the roomier side, over it.
        QTest::newRow("too tall for either side takes the roomier one")
            << QRect(400, 500, 40, 20) << int(Qt::BottomEdge) << QRect(320, 0, 200, 500);
    }
    void popoverPlacement()
    {
        QFETCH(QRect, anchor);
        QFETCH(int, edge);
        QFETCH(QRect, expected);
        const QRect screen(0, 0, 1024, 768);
        QCOMPARE(Popover::placement(anchor, expected.size(), screen, Qt::Edge(edge)), expected);
    }

    // A window of 562 x 421 (frame included) over its main window, on a screen of 1920 x 1080 whose top
    // 30 px a panel takes.
    void windowCentredOnAnother_data()
    {
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<QPoint>("expected");
        // Centred: 510 + 450 - 281 = 679, and 190 + 350 - 210.5 = 329.5, which comes out as 329.
        QTest::newRow("over a window in the middle") << QRect(510, 190, 900, 700) << QPoint(679, 329);
        // 1020 + 450 - 281 = 1189, and 380 + 350 - 210.5 = 519.5, which comes out as 519.
        QTest::newRow("over a window in the bottom-right corner")
            << QRect(1020, 380, 900, 700) << QPoint(1189, 519);
        // The centred x of 1869 would overflow, so it is clamped to 1920 - 562 = 1358. y = 300 +
        // 350 - 210.5 = 439.5, which comes out as 439.
        QTest::newRow("over a window reaching past the right edge, kept on the screen")
            << QRect(1700, 300, 900, 700) << QPoint(1358, 439);
        // Both centred coordinates fall off the available area, so they are clamped to its
        // top-left corner (0, 30).
        QTest::newRow("over a window smaller than itself, kept below the panel")
            << QRect(0, 30, 300, 200) << QPoint(0, 30);
    }
    void windowCentredOnAnother()
    {
        QFETCH(QRect, anchor);
        QFETCH(QPoint, expected);
        // The available rect starts at y = 30, which leaves out the panel.
        QCOMPARE(WindowPlacement::centredOn(QSize(562, 421), anchor, QRect(0, 30, 1920, 1050)), expected);
    }

    void popoverClosesOnEscapeAndGoesAway()
    {
        QWidget window;
        auto *anchor = new QLabel(QStringLiteral("anchor"), &window);
        window.resize(300, 200);
        window.show();
        // The anchor must be on screen before opening, so its global position, used below, is
        // real.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QPointer<Popover> popover = Popover::open(anchor, new QLabel(QStringLiteral("inside")));
        QSignalSpy closed(popover.data(), &Popover::closed);
        QVERIFY(popover->isVisible());
        // The popover must open below the anchor's bottom edge.
        QVERIFY(popover->geometry().top() > anchor->mapToGlobal(QPoint(0, anchor->height())).y());
        QTest::keyClick(popover.data(), Qt::Key_Escape);
        // closed is emitted synchronously on Escape. The deletion that follows is deferred, hence
        // the QTRY wait on the QPointer.
        QCOMPARE(closed.count(), 1);
        QTRY_VERIFY(popover.isNull());
    }

    void popoverToggleOpensClosesAndForgets()
    {
        QWidget window;
        auto *anchor = new QLabel(QStringLiteral("anchor"), &window);
        window.resize(300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        PopoverToggle<QLabel> toggle(&window);
        // A factory that returns null opens nothing and leaves the toggle closed.
        toggle.toggle(anchor, []() -> QLabel * { return nullptr; });
        QVERIFY(!toggle.isOpen()); // no content, no popover

        toggle.toggle(anchor, [] { return new QLabel(QStringLiteral("inside")); });
        QVERIFY(toggle.isOpen());
        QCOMPARE(toggle.content()->text(), QStringLiteral("inside"));
        QVERIFY(toggle.popover()->isVisible());
        // While open, a toggle closes the popover whatever the factory returns, without calling it
        // to open a new one.
        toggle.toggle(anchor, [] { return new QLabel(QStringLiteral("again")); });
        // Closed, and forgotten at once, before the popover itself goes away.
        QVERIFY(!toggle.isOpen());
        QVERIFY(!toggle.content());

        toggle.toggle(anchor, [] { return new QLabel(QStringLiteral("again")); });
        // Closing by Escape, rather than through the toggle, must also be reflected in isOpen().
        QTest::keyClick(toggle.popover(), Qt::Key_Escape);
        QVERIFY(!toggle.isOpen());
    }

    void queueRequestsGoToTheNearestHostAbove()
    {
        QWidget window;
        auto *page = new QWidget(&window);
        auto *row = new QWidget(page);
        QStringList windowFiles;
        QStringList pageFiles;
        // A host installed on the window. It receives requests from any descendant without its own
        // closer host.
        QObject::connect(new QueueRequests(&window), &QueueRequests::fileRequested,
                         [&](const QString &file) { windowFiles << file; });
        // `row` has no host itself; the request goes up through `page` to the window.
        QueueRequests::enqueueFile(row, QStringLiteral("a.flac"));
        QCOMPARE(windowFiles, QStringList{"a.flac"});

        // The new host on `page` is nearer to `row` than the window is. Only filesRequested is
        // connected here.
        QObject::connect(new QueueRequests(page), &QueueRequests::filesRequested,
                         [&](const QStringList &files) { pageFiles << files; });
        QueueRequests::enqueueFiles(row, {QStringLiteral("b.flac"), QStringLiteral("c.flac")});
        QCOMPARE(pageFiles, (QStringList{"b.flac", "c.flac"}));
        // The window's list is unchanged, so the page host stopped the request from travelling
        // further up.
        QCOMPARE(windowFiles, QStringList{"a.flac"});

        // A view outside any window asks nothing of anyone.
        QWidget alone;
        QueueRequests::enqueueFile(&alone, QStringLiteral("d.flac"));
        QCOMPARE(windowFiles, QStringList{"a.flac"});
        // of() finds no host for a widget with no host above it.
        QVERIFY(!QueueRequests::of(&alone));
    }

    void sheetDismissal_data()
    {
        QTest::addColumn<bool>("onlyByCode");
        QTest::newRow("interactive closes on Escape") << false;
        QTest::newRow("only by code ignores Escape; closing it closes its window") << true;
    }
    void sheetDismissal()
    {
        QFETCH(bool, onlyByCode);
        QWidget window;
        window.resize(400, 300);
        auto *covered = new QWidget(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Presented over a child widget, the sheet is still parented to that child's window.
        QPointer<Sheet> sheet =
            Sheet::present(covered, new QLabel(QStringLiteral("step one")),
                           onlyByCode ? Sheet::Dismissal::OnlyByCode : Sheet::Dismissal::Interactive);
        QCOMPARE(sheet->parentWidget(), &window);
        // Showing may be deferred, hence QTRY.
        QTRY_VERIFY(sheet->isVisible());
        // The covered content waits; the window itself (its frame, its menus) does not.
        QCOMPARE(sheet->windowModality(), Qt::NonModal);
        QVERIFY(!covered->isEnabled());
        QVERIFY(window.isEnabled());
        QTest::keyClick(sheet.data(), Qt::Key_Escape);
        // Interactive sheets delete themselves on Escape and re-enable the content they covered.
        if (!onlyByCode) {
            QTRY_VERIFY(sheet.isNull());
            QVERIFY(covered->isEnabled());
            return;
        }
        QVERIFY(sheet->isVisible());
        // close() on an only-by-code sheet reports success and takes its window down with it.
        QVERIFY(sheet->close());
        QVERIFY(!window.isVisible());
        QTRY_VERIFY(sheet.isNull());
    }

    void onlyByCodeSheetGoesWhenDismissed()
    {
        QWidget window;
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Here the covered widget is the window itself.
        QPointer<Sheet> sheet =
            Sheet::present(&window, new QLabel(QStringLiteral("step one")), Sheet::Dismissal::OnlyByCode);
        QTRY_VERIFY(sheet->isVisible());
        // dismiss() removes the sheet without closing the window, unlike close() in
        // sheetDismissal.
        sheet->dismiss();
        QTRY_VERIFY(sheet.isNull());
        QVERIFY(window.isVisible());
        // Dismissal must undo the disabling that presenting causes.
        QVERIFY(window.isEnabled());
    }

    void pointingHandOnlyOverClickableParts()
    {
        QWidget w;
        w.resize(100, 40);
        // The predicate marks the left half, x < 50, as clickable.
        PointingHand::applyWhere(&w, [](const QPoint &p) { return p.x() < 50; });
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::mouseMove(&w, QPoint(10, 10));
        // The cursor changes in response to mouse-move events, so QTRY gives them time to be
        // delivered.
        QTRY_COMPARE(w.cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseMove(&w, QPoint(80, 10));
        QTRY_COMPARE(w.cursor().shape(), Qt::ArrowCursor);

        SymbolButton button(QStringLiteral("xmark.circle.fill"), TextStyle::Caption);
        // A symbol button shows the pointing hand everywhere, without a predicate.
        QCOMPARE(button.cursor().shape(), Qt::PointingHandCursor);
        QSignalSpy clicked(&button, &QAbstractButton::clicked);
        // Resized so the default click point, the widget's centre, lands on the button.
        button.resize(button.sizeHint());
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
    }

    // One sheet of every kit piece; written to $QUENLARK_SCREENSHOT_DIR/kit.png when that is set.
    void sampleSheetRenders()
    {
        QWidget sheet;
        sheet.setPalette(lightPalette());
        sheet.setAutoFillBackground(true);
        auto *layout = new QVBoxLayout(&sheet);

        auto *symbols = new QGridLayout;
        const QStringList names = Symbols::knownNames();
        for (int i = 0; i < names.size(); ++i) {
            auto *label = new SymbolLabel(names[i], TextStyle::Title);
            label->setToolTip(names[i]);
            // Fourteen symbols per row: index i goes to row i / 14, column i % 14.
            symbols->addWidget(label, i / 14, i % 14);
        }
        layout->addLayout(symbols);

        auto *styles = new QHBoxLayout;
        const QList<QPair<QString, TextStyle>> ramp = {{"Large title", TextStyle::LargeTitle},
                                                       {"Title", TextStyle::Title},
                                                       {"Title 3", TextStyle::Title3},
                                                       {"Headline", TextStyle::Headline},
                                                       {"Body", TextStyle::Body},
                                                       {"Callout", TextStyle::Callout},
                                                       {"Caption", TextStyle::Caption},
                                                       {"Caption 2", TextStyle::Caption2}};
        for (const auto &[text, style] : ramp) {
            auto *label = new QLabel(text);
            label->setFont(TextStyles::font(style));
            styles->addWidget(label);
        }
        layout->addLayout(styles);

        auto *dr = new QHBoxLayout;
        // Badge values, then bars at four values in 60 x 6 px.
        for (int value : {4, 6, 7, 9, 10, 12, 13, 14, 16})
            dr->addWidget(new DRBadge(value));
        for (int value : {5, 10, 15, 20}) {
            auto *bar = new DRBar(value);
            bar->setFixedSize(60, 6);
            dr->addWidget(bar);
        }
        layout->addLayout(dr);

        auto *formats = new QHBoxLayout;
        for (const QString format : {"DSF / FLAC", "FLAC", "MQA", "MP3", "OGG"}) {
            auto *label = new QLabel(format);
            QPalette p = label->palette();
            // Each format name's colour comes from DisplayRules, resolved against the light
            // palette.
            p.setColor(QPalette::WindowText,
                       SystemColors::color(DisplayRules::formatColor(format), lightPalette()));
            label->setPalette(p);
            label->setFont(TextStyles::font(TextStyle::Caption, TextStyles::Bold));
            formats->addWidget(label);
        }
        for (const AppTheme &theme : AppTheme::allThemes()) {
            // One 12 px swatch for each chart colour of each theme.
            for (const QColor &c : theme.chartColors) {
                auto *swatch = new QWidget;
                swatch->setFixedSize(12, 12);
                swatch->setAutoFillBackground(true);
                QPalette p;
                p.setColor(QPalette::Window, c);
                swatch->setPalette(p);
                formats->addWidget(swatch);
            }
        }
        layout->addLayout(formats);

        // The material background holds its own row, so the buttons and caption are drawn over it.
        auto *material = new MaterialBackground;
        auto *materialRow = new QHBoxLayout(material);
        materialRow->addWidget(
            new ProminentButton(QStringLiteral("Load library"), QStringLiteral("arrow.down.circle")));
        materialRow->addWidget(new SymbolButton(QStringLiteral("xmark.circle.fill"), TextStyle::Caption));
        auto *caption = new QLabel(QStringLiteral("12 albums · 148 tracks"));
        caption->setFont(TextStyles::font(TextStyle::Caption2));
        materialRow->addWidget(caption);
        layout->addWidget(material);

        // Sized to the layout's hint so the whole sheet fits in one picture.
        sheet.resize(sheet.sizeHint());
        const QImage image = sheet.grab().toImage();
        QVERIFY(!image.isNull());
        // The check requires the screenshot helper to report success.
        QVERIFY(test::saveScreenshot(image, QStringLiteral("kit.png")));
    }
};

// tst_kit.moc is included because TestKit is a Q_OBJECT class declared in this .cpp, so its moc
// output must be compiled in this unit.
QUENLARK_TEST_MAIN(TestKit)
#include "tst_kit.moc"
