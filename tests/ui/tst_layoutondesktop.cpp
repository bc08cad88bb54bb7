// ctest-desktop
// ctest-desktop-scale: 2
// ctest-timeout: 240
#include "core/AppSettings.h"
#include "player/PlayerViewModel.h"
#include "services/Endpoints.h"
#include "support/AlbumBuilder.h"
#include "support/AlbumPageInputs.h"
#include "support/AudioFixture.h"
#include "support/LayoutChecks.h"
#include "support/LoadedWindow.h"
#include "support/ServiceFixture.h"
#include "support/TestEnvironment.h"
#include "support/TestImages.h"
#include "support/UseMpd.h"
#include "support/Waits.h"
#include "ui/album/AlbumDetailView.h"
#include "ui/album/AlbumHeader.h"
#include "ui/album/AlbumTrackList.h"
#include "ui/browsers/ArtistHeader.h"
#include "ui/browsers/ArtistHeaderModel.h"
#include "ui/browsers/ArtistInfoSections.h"
#include "ui/editions/DRComparisonPopover.h"
#include "ui/editions/EditionComparisonView.h"
#include "ui/editions/TrackDetailView.h"
#include "ui/kit/ChipLabel.h"
#include "ui/kit/ClickableText.h"
#include "ui/kit/FormatBadge.h"
#include "ui/kit/LineLimitedLabel.h"
#include "ui/kit/MarkerCapsule.h"
#include "ui/kit/OneLineLabel.h"
#include "ui/kit/SelectableText.h"
#include "ui/tracks/TrackRow.h"
#include "ui/window/PlayerView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QHelpEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QToolTip>
#include <QVBoxLayout>

#include <memory>

using test::HttpFixture;
using test::settle;

namespace {

// The two window sizes every layout is checked at: the default and the smallest the window allows.
struct WindowSize {
    QSize size;
};

void addWindowSizes()
{
    QTest::addColumn<WindowSize>("window");
    QTest::newRow("default 900x700") << WindowSize{QSize(900, 700)};
    QTest::newRow("minimum 600x500") << WindowSize{QSize(600, 500)};
}

QString scaleTag()
{
    const QByteArray factor = qgetenv("QT_SCALE_FACTOR");
    return factor.isEmpty() ? QStringLiteral("x1") : QStringLiteral("x") + QString::fromLatin1(factor);
}

// A picture of the whole screen (pages and popovers alike), saved for review.
void screenshot(const QString &name)
{
    // A tooltip goes a moment after it is hidden; the picture is of the page alone.
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());
    QCoreApplication::processEvents();
    const QImage image = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    QVERIFY(test::saveScreenshot(
        image, QStringLiteral("%1-%2-%3.png")
                   .arg(name, QString::fromLatin1(QTest::currentDataTag()).section(' ', 0, 0), scaleTag())));
}

// The tooltip that the widget shows when the pointer rests on its middle (empty when none).
QString toolTipOf(QWidget *widget)
{
    QToolTip::hideText();
    const QPoint middle = widget->rect().center();
    QHelpEvent help(QEvent::ToolTip, middle, widget->mapToGlobal(middle));
    QCoreApplication::sendEvent(widget, &help);
    return QToolTip::isVisible() ? QTextDocumentFragment::fromHtml(QToolTip::text()).toPlainText()
                                 : QString();
}

QString longTitle()
{
    QString title;
    while (title.size() < 250)
        title += QStringLiteral("Symphonic Variations on a Theme of the Northern Harbour ");
    return title.left(250);
}

const QString kLongArtist =
    QStringLiteral("The Extraordinarily Long-Named Philharmonic Orchestra and Chorus of the "
                   "Northern Harbour Conducted by Somebody");

// An album of `tracks` tracks of "Aurora Fields", each measured at DR 12, under `title`.
Album measuredAlbum(const QString &title, const QString &artist, int tracks)
{
    const QString folder = QStringLiteral("Aurora Fields/") + title.left(40);
    QList<Track> songs;
    for (int i = 0; i < tracks; ++i) {
        const QString file = folder + QStringLiteral("/%1.flac").arg(i + 1, 2, 10, QLatin1Char('0'));
        songs << test::measuredSong(file, i + 1, artist, title, 12);
    }
    return test::AlbumBuilder(folder).artist(artist).title(title).date(QStringLiteral("2015")).tracks(songs);
}

std::unique_ptr<AlbumDetailView> albumPage(const Album &album)
{
    AlbumDetailView::Inputs inputs = test::quietAlbumPageInputs(album);
    inputs.actions.onBack = [] {};
    inputs.actions.onSearch = [](const QString &) {};
    return std::make_unique<AlbumDetailView>(std::move(inputs));
}

// Shows a window at `size` and waits until the window manager has mapped it at that size.
bool showAt(QWidget &window, const QSize &size)
{
    window.resize(size);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    settle();
    return window.size() == size;
}

// An album list of the DR database with `count` entries.
QByteArray entryList(int count)
{
    QByteArray html = "<html><body><table>";
    for (int i = 1; i <= count; ++i)
        html += QStringLiteral(
                    "<tr><td>Aurora Fields</td><td><a href=\"/album/view/%1\">Northern Lights %1</a></td>"
                    "<td>2015</td><td>%2</td><td>%2</td><td>%2</td><td>FLAC</td><td>CD</td></tr>")
                    .arg(i)
                    .arg(6 + i % 10)
                    .toUtf8();
    return html + "</table></body></html>";
}

DRComparisonPopover *openComparison()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *content = window->findChild<DRComparisonPopover *>(); content && window->isVisible())
            return content;
    }
    return nullptr;
}

QRect globalRect(const QWidget *widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

} // namespace

Q_DECLARE_METATYPE(WindowSize)

// Pages, panels and popovers on a real desktop (a window manager, the window at the default and at the
// minimum size, and at twice the scale in the scaled run): nothing runs off its view or off the screen.
class LayoutOnDesktopTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<HttpFixture> m_server;

private Q_SLOTS:
    void init() { m_server = test::openServiceFixture({Endpoints::Service::DrDatabase}); }

    void cleanup()
    {
        QToolTip::hideText();
        test::closeServiceFixture(m_server);
    }

    // A chip with room to spare shows its whole text: the desktop's fonts have fractional widths, and a
    // chip as wide as its rounded text width would cut "MP3" to "M…".
    void chipsWithRoomShowTheirWholeText_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        for (const char *format : {"MP3", "FLAC", "AAC", "OPUS", "FLAC / MP3", "WAV"})
            QTest::newRow(format) << QStringLiteral("format") << QString::fromLatin1(format);
        for (const char *marker : {"BEST", "CURRENT", "PREFERRED"})
            QTest::newRow(marker) << QStringLiteral("marker") << QString::fromLatin1(marker);
        for (const char *line : {"Kind of Blue", "MP3", "Columbia Legacy", "1997"})
            QTest::newRow(line) << QStringLiteral("line") << QString::fromLatin1(line);
    }
    void chipsWithRoomShowTheirWholeText()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QWidget line;
        auto *row = new QHBoxLayout(&line);
        QWidget *label = nullptr;
        if (kind == QLatin1String("format"))
            label = new FormatBadge(text, &line);
        else if (kind == QLatin1String("marker"))
            label = new MarkerCapsule(text, SystemColor::Blue, &line);
        else
            label = new OneLineLabel(text, TextStyle::Caption2, {}, SystemColor::Primary, &line);
        row->addWidget(label);
        row->addStretch(1);
        line.resize(400, 40);
        line.show();
        QVERIFY(QTest::qWaitForWindowExposed(&line));
        settle();
        if (auto *chip = qobject_cast<ChipLabel *>(label))
            QCOMPARE(chip->shownText(), text);
        else
            QCOMPARE(static_cast<OneLineLabel *>(label)->shownText(), text);
    }

    // The DR comparison popover opened from the lowest track row the page shows, at the bottom of the
    // screen: once its entries have arrived and it has grown, it stands whole on the screen and clear of
    // the badge that opened it.
    void theDRComparisonStaysOnScreenWhenItGrows_data() { addWindowSizes(); }
    void theDRComparisonStaysOnScreenWhenItGrows()
    {
        QFETCH(WindowSize, window);
        m_server->serve("/album/list",
                        HttpFixture::Reply(200, entryList(30), {{"Content-Type", "text/html"}}));
        DRComparisonPopover::install();
        auto page =
            albumPage(measuredAlbum(QStringLiteral("Northern Lights"), QStringLiteral("Aurora Fields"), 24));
        QVERIFY(showAt(*page, window.size));
        const QRect screen = page->screen()->availableGeometry();
        page->move(screen.left() + 40, screen.bottom() - page->frameGeometry().height() + 1);
        QTRY_VERIFY(page->frameGeometry().bottom() >= screen.bottom() - 2);
        QTRY_COMPARE(page->trackList()->rows().size(), 24);
        settle();

        // The lowest row whose DR badge shows whole in the page's view.
        auto *scroll = page->findChild<QScrollArea *>();
        const QRect view = globalRect(scroll->viewport());
        QAbstractButton *badge = nullptr;
        for (TrackRow *row : page->trackList()->rows()) {
            auto *button = row->findChild<QAbstractButton *>(QStringLiteral("drButton"));
            if (button && button->isVisible() && view.contains(globalRect(button)))
                badge = button;
        }
        QVERIFY(badge);
        QTest::mouseClick(badge, Qt::LeftButton);
        QTRY_VERIFY(openComparison());
        DRComparisonPopover *popover = openComparison();
        QTRY_COMPARE(popover->entries().size(), 30);
        settle();
        QWidget *frame = popover->window();
        const auto *footer = popover->findChild<QWidget *>(QStringLiteral("openInBrowser"));
        QVERIFY(footer);
        QTRY_VERIFY2(screen.contains(frame->frameGeometry()),
                     qPrintable(QStringLiteral("popover at %1,%2 %3x%4 on a screen to %5")
                                    .arg(frame->x())
                                    .arg(frame->y())
                                    .arg(frame->width())
                                    .arg(frame->height())
                                    .arg(screen.bottom())));
        QVERIFY(!frame->frameGeometry().intersects(globalRect(badge)));
        QVERIFY(screen.contains(globalRect(footer)));
        screenshot(QStringLiteral("dr-comparison-lowest-row"));
        frame->close();
    }

    // The album page of an album with a 250-character title and a long artist: the title keeps three
    // lines and ends in "…", the artist ends in "…", both with the whole text in their tooltips, the
    // information panel keeps a readable width, and nothing is wider than the page.
    void theAlbumPageKeepsLongNamesInside_data() { addWindowSizes(); }
    void theAlbumPageKeepsLongNamesInside()
    {
        QFETCH(WindowSize, window);
        auto page = albumPage(measuredAlbum(longTitle(), kLongArtist, 3));
        QVERIFY(showAt(*page, window.size));
        QTRY_VERIFY(page->findChild<QWidget *>(QStringLiteral("retry")));
        settle();
        auto *header = page->findChild<AlbumHeader *>();
        auto *title = qobject_cast<LineLimitedLabel *>(header->titleLabel());
        QVERIFY(title);
        QCOMPARE(title->shownLines().size(), 3);
        QVERIFY(title->shownLines().last().endsWith(QStringLiteral("\u2026")));
        QCOMPARE(toolTipOf(title), longTitle());
        auto *artist = qobject_cast<OneLineLabel *>(header->artistLink()->label());
        QVERIFY(artist);
        QVERIFY(artist->isCut());
        QCOMPARE(toolTipOf(header->artistLink()), kLongArtist);
        QVERIFY2(header->infoPanelSlot()->width() >= AlbumHeader::minimumPanelWidth ||
                     header->arrangement() == AlbumHeader::Arrangement::Stacked,
                 qPrintable(QString::number(header->infoPanelSlot()->width())));
        const QStringList out = test::sticksOut(page.get());
        QVERIFY2(out.isEmpty(), qPrintable(out.join(QStringLiteral("\n"))));
        screenshot(QStringLiteral("album-page-long-title"));
    }

    // The track page of a file with a long path and a long comment: both wrap whole inside the page, and
    // neither values nor dividers reach past its right edge.
    void theTrackPageWrapsLongValues_data() { addWindowSizes(); }
    void theTrackPageWrapsLongValues()
    {
        QFETCH(WindowSize, window);
        QTemporaryDir library;
        const QString folder =
            QStringLiteral("An Artist With A Rather Long Name/A Deluxe Anniversary Edition Of An "
                           "Album With A Very Long Title Indeed (Remastered 2021, Disc One)");
        const QString name = QStringLiteral("01 A Song Whose Title Goes On And On Through The Night.flac");
        QVERIFY(QDir(library.path()).mkpath(folder));
        QString comment;
        for (int i = 0; i < 12; ++i)
            comment += QStringLiteral("Recorded live at the harbour hall, take %1; ").arg(i + 1);
        comment += QStringLiteral("https://example.org/a-very-long-address-without-any-spaces-in-it-at-all-"
                                  "that-has-to-wrap-somewhere-inside-the-word-itself");
        QVERIFY(test::makeAudio(library.path() + QLatin1Char('/') + folder + QLatin1Char('/') + name,
                                QStringLiteral("sine=frequency=440:duration=1"),
                                {QStringLiteral("-metadata"), QStringLiteral("comment=") + comment,
                                 QStringLiteral("-metadata"), QStringLiteral("title=A Song")}));
        AppSettings::shared()->setMusicLibraryPath(library.path());
        Track track;
        track.file = folder + QLatin1Char('/') + name;
        track.id = QString(track.file);
        track.title = QStringLiteral("A Song");
        track.artist = QStringLiteral("An Artist");
        TrackDetailView::Inputs inputs;
        inputs.track = track;
        inputs.onDismiss = [] {};
        TrackDetailView view(std::move(inputs));
        QVERIFY(showAt(view, window.size));
        QTRY_VERIFY_WITH_TIMEOUT(!view.loading(), test::kProcessWait);
        settle();

        const QString path = track.file;
        QVERIFY(path.size() >= 187);
        QStringList values;
        for (const SelectableText *text : view.findChildren<SelectableText *>())
            values << text->text();
        QVERIFY(values.contains(path));
        QVERIFY(std::any_of(values.cbegin(), values.cend(), [&](const QString &v) { return v == comment; }));
        const QStringList out = test::sticksOut(&view);
        QVERIFY2(out.isEmpty(), qPrintable(out.join(QStringLiteral("\n"))));
        // The long values take several lines rather than width.
        for (SelectableText *text : view.findChildren<SelectableText *>()) {
            if (text->text() == path || text->text() == comment)
                QVERIFY(text->height() > 2 * text->fontMetrics().height());
        }
        screenshot(QStringLiteral("track-page-long-path"));
    }

    // The comparison page of an album with a long title: the score and the DR badge stay in view.
    void theComparisonPageKeepsItsColumnsInView_data() { addWindowSizes(); }
    void theComparisonPageKeepsItsColumnsInView()
    {
        QFETCH(WindowSize, window);
        const Album album = measuredAlbum(longTitle(), kLongArtist, 3);
        EditionComparisonView::Inputs inputs;
        inputs.album = album;
        inputs.allAlbums = {album};
        inputs.onBack = [] {};
        EditionComparisonView view(std::move(inputs));
        QVERIFY(showAt(view, window.size));
        QTRY_VERIFY(view.findChild<QWidget *>(QStringLiteral("points")));
        settle();
        const QStringList out = test::sticksOut(&view);
        QVERIFY2(out.isEmpty(), qPrintable(out.join(QStringLiteral("\n"))));
        screenshot(QStringLiteral("comparison-long-title"));
    }

    // An artist's header and sections with a long area, many long tags and a member of many roles, in the
    // narrowest browse area: the chips wrap, a chip or role too long for its line ends in "…" with the whole
    // text in its tooltip, and nothing is wider than the page.
    void theArtistPageKeepsChipsAndRolesInside()
    {
        ArtistHeaderModel model;
        model.metaChips = {
            {QStringLiteral("Group"), QStringLiteral("person.2")},
            {QStringLiteral("The Autonomous Region of the Very Far Northern Harbour Islands and Shores"),
             QStringLiteral("mappin")},
            {QStringLiteral("1998 \u2013 present"), QStringLiteral("calendar")}};
        for (int i = 0; i < 12; ++i)
            model.tags << QStringLiteral("progressive neo-classical dark ambient %1").arg(i);
        const QString longTag =
            QStringLiteral("an-unbelievably-long-tag-that-no-line-of-this-page-can-hold-on-its-own-at-all");
        model.tags << longTag;
        const QString roles =
            QStringLiteral("(lead vocals, rhythm guitar, twelve-string guitar, mandolin, harmonium, "
                           "tambourine, original)");
        model.members = {
            {QStringLiteral("Ada Fields"), roles.mid(1, roles.size() - 2), QStringLiteral("1994\u20132001")}};
        QWidget page;
        auto *header = new ArtistHeader(QStringLiteral("Aurora Fields"), ArtistPortrait::Look{}, &page);
        header->setModel(model);
        auto *sections = new ArtistInfoSections(&page);
        sections->setModel(model);
        auto *column = new QVBoxLayout(&page);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(header);
        column->addWidget(sections);
        QVERIFY(showAt(page, QSize(PlayerView::minimumContentWidth(), 700)));
        const QStringList out = test::sticksOut(&page);
        QVERIFY2(out.isEmpty(), qPrintable(out.join(QStringLiteral("\n"))));
        auto *tag = page.findChild<ChipLabel *>(QStringLiteral("tag:") + longTag);
        QVERIFY(tag);
        QCOMPARE(toolTipOf(tag), longTag);
        auto *role = page.findChild<OneLineLabel *>(QStringLiteral("memberRole"));
        QVERIFY(role);
        QVERIFY(role->isCut());
        QCOMPARE(toolTipOf(role), roles);
    }
};

QUENLARK_TEST_MAIN(LayoutOnDesktopTest)
#include "tst_layoutondesktop.moc"
