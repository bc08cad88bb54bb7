#include "core/AppSettings.h"
#include "services/ArtistAvatarService.h"
#include "services/Endpoints.h"
#include "support/BandPicture.h"
#include "support/LayoutChecks.h"
#include "support/MetadataCacheFiles.h"
#include "support/ServiceFixture.h"
#include "support/TestEnvironment.h"
#include "support/TestImages.h"
#include "ui/kit/CoverView.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/kit/ThemeManager.h"
#include "ui/stats/ArtistAvatarThumbnail.h"
#include "ui/stats/ChartBar.h"
#include "ui/stats/DayOfWeekCard.h"
#include "ui/stats/DonutChart.h"
#include "ui/stats/GenreCard.h"
#include "ui/stats/HourChart.h"
#include "ui/stats/HourOfDayCard.h"
#include "ui/stats/StatsCardGrid.h"
#include "ui/stats/StatsFiguresPage.h"
#include "ui/stats/StatsSummary.h"
#include "ui/stats/TopListCard.h"

#include <QDir>
#include <QPainter>
#include <QtMath>

#include <cmath>
#include <memory>

using namespace ListeningStats;
using test::HttpFixture;

namespace {

// Monday 14 December 2026 at noon; the week began the Monday before at noon.
const QDateTime kNow(QDate(2026, 12, 14), QTime(12, 0));

const QString kAurora = QStringLiteral("Aurora Fields");
const QString kQuiet = QStringLiteral("The Quiet Hours");
const QString kZoe = QStringLiteral("Zoë Martin");
const QString kOld = QStringLiteral("Old Band");

struct Song {
    const char *file;
    double seconds;
    const char *genre;
    const char *label;
};

constexpr Song kSongs[] = {
    {"a/1.flac", 3600, "Rock", "Polar Records"}, {"a/2.flac", 3600, "Rock", "Polar Records"},
    {"q/1.mp3", 3600, "Ambient", "Driftwood"},   {"z/1.flac", 1200, "Jazz", ""},
    {"o/1.flac", 2400, "Folk", "Harvest"},
};

PlayHistory::Entry play(const char *file, const QString &artist, const QString &album, const QDateTime &when,
                        double seconds)
{
    return {when, QString::fromLatin1(file), artist, album, QStringLiteral("Title"), seconds};
}

// This week: Aurora Fields 2 h, The Quiet Hours 1 h, Zoë Martin 20 min (no label); a month back, Old Band.
// The play counts name Old Band (5 × 40 min) and Aurora Fields (one hour).
Sources sources(bool withWeek = true)
{
    Sources sources;
    for (const Song &song : kSongs) {
        const QString file = QString::fromLatin1(song.file);
        sources.library.trackDurations.insert(file, song.seconds);
        sources.library.trackGenres.insert(file, QString::fromUtf8(song.genre));
        sources.library.trackLabels.insert(file, QString::fromUtf8(song.label));
    }
    sources.history.append(play("o/1.flac", kOld, QStringLiteral("First Light"),
                                QDateTime(QDate(2026, 11, 14), QTime(21, 0)), 2400));
    if (!withWeek)
        return sources;
    sources.history += {
        play("z/1.flac", kZoe, QStringLiteral("Café Sessions"), QDateTime(QDate(2026, 12, 10), QTime(8, 0)),
             1200),
        play("a/1.flac", kAurora, QStringLiteral("Northern Lights"),
             QDateTime(QDate(2026, 12, 12), QTime(9, 0)), 3600),
        play("a/2.flac", kAurora, QStringLiteral("Northern Lights"),
             QDateTime(QDate(2026, 12, 13), QTime(21, 0)), 3600),
        play("q/1.mp3", kQuiet, QStringLiteral("Night Transit"), QDateTime(QDate(2026, 12, 14), QTime(9, 0)),
             3600),
    };
    sources.playStats = {
        {QStringLiteral("o/1.flac"), QStringLiteral("Dawn"), kOld, QStringLiteral("First Light"), 5,
         std::nullopt},
        {QStringLiteral("a/1.flac"), QStringLiteral("Frost"), kAurora, QStringLiteral("Northern Lights"), 1,
         std::nullopt},
    };
    return sources;
}

QStringList names(const TopListCard *card)
{
    QStringList shown;
    for (const TopListRow *row : card->rows())
        shown.append(row->nameText());
    return shown;
}

QStringList times(const TopListCard *card)
{
    QStringList shown;
    for (const TopListRow *row : card->rows())
        shown.append(row->timeText());
    return shown;
}

QStringList weekdayTexts(const DayOfWeekCard *card)
{
    QStringList shown;
    for (const DayOfWeekCard::Column &column : card->columns())
        shown.append(column.day + QLatin1Char(' ') + column.hours);
    return shown;
}

// The widget drawn alone on a transparent surface, so a sample is its own colour.
QImage drawn(QWidget *widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    widget->render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

// The colour at `point`, its opacity apart.
void compareColour(const QImage &image, QPointF point, const QColor &expected, double opacity)
{
    const QColor sample = image.pixelColor(point.toPoint());
    QVERIFY2(std::abs(sample.alphaF() - opacity) < 0.02, qPrintable(QString::number(sample.alphaF())));
    for (const auto &[got, want] :
         {std::pair{sample.red(), expected.red()}, std::pair{sample.green(), expected.green()},
          std::pair{sample.blue(), expected.blue()}})
        QVERIFY2(std::abs(got - want) <= 3,
                 qPrintable(sample.name() + QStringLiteral(" for ") + expected.name()));
}

} // namespace

// The six statistics cards on fixed figures: their rows, the switch to All Time, an empty period, the
// theme's colours and the artist pictures.
class StatsCardsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<HttpFixture> m_web;
    std::unique_ptr<StatsFiguresPage> m_page;
    Sources m_sources;

    void show(TimePeriod period)
    {
        m_page->setPeriod(period);
        m_page->setFigures(compute(m_sources, period, kNow), period);
    }

private Q_SLOTS:
    void initTestCase()
    {
        ThemeManager::shared()->setCurrent(AppTheme::classic);
        AppSettings::shared()->setLastfmApiKey(QString());
        m_web = test::openServiceFixture({Endpoints::Service::Wikipedia});
        test::serveBandPicture(*m_web, Qt::darkRed);
    }
    void init()
    {
        test::clearMetadataCache();
        QDir(ArtistAvatarService::cacheDir()).removeRecursively();
        m_sources = sources();
        m_page = std::make_unique<StatsFiguresPage>();
        m_page->resize(1100, 900);
    }
    void cleanup()
    {
        m_page.reset();
        ThemeManager::shared()->setCurrent(AppTheme::classic);
    }
    void cleanupTestCase() { test::closeServiceFixture(m_web); }

    void aWeekShowsItsRows()
    {
        show(TimePeriod::Week);
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));

        QCOMPARE(m_page->genreCard()->donut()->countText(), QStringLiteral("3"));
        QCOMPARE(
            m_page->genreCard()->legend(),
            (QList<QPair<QString, QString>>{{"Rock", "2h 0m"}, {"Ambient", "1h 0m"}, {"Jazz", "20min"}}));

        const TopListCard *artists = m_page->topArtistsCard();
        QCOMPARE(names(artists), (QStringList{kAurora, kQuiet, kZoe}));
        QCOMPARE(times(artists), (QStringList{"2h 0m", "1h 0m", "20min"}));
        // The first bar spans its column, half the time half of it; a sixth, a sixth.
        const QList<TopListRow *> rows = artists->rows();
        const double column = rows.at(0)->bar()->width();
        QVERIFY(column > 40);
        QCOMPARE(rows.at(0)->bar()->barRect().width(), column);
        QCOMPARE(rows.at(1)->bar()->barRect().width(), column / 2);
        QCOMPARE(rows.at(2)->bar()->barRect().width(), column / 6);
        QCOMPARE(rows.at(0)->bar()->height(), 4);

        const TopListCard *albums = m_page->topAlbumsCard();
        QCOMPARE(names(albums), (QStringList{"Northern Lights", "Night Transit", "Café Sessions"}));
        QCOMPARE(albums->rows().at(2)->detailText(), kZoe);
        const auto *cover = qobject_cast<CoverView *>(albums->rows().at(0)->picture());
        QVERIFY(cover);
        QCOMPARE(cover->file(), QStringLiteral("a/1.flac"));
        QCOMPARE(cover->size(), QSize(36, 36));

        // Zoë Martin's song has no label: two rows.
        QCOMPARE(names(m_page->topLabelsCard()), (QStringList{"Polar Records", "Driftwood"}));
        QCOMPARE(m_page->topLabelsCard()->emptyText(), QString());

        const DayOfWeekCard *days = m_page->dayOfWeekCard();
        QCOMPARE(weekdayTexts(days),
                 (QStringList{"Mon 1h", "Tue 0h", "Wed 0h", "Thu 0h", "Fri 0h", "Sat 1h", "Sun 1h"}));
        QCOMPARE(days->columns().at(0).barHeight, 80.0);
        QCOMPARE(days->columns().at(3).barHeight, 27.0); // 20 of 60 minutes: 26.7
        QCOMPARE(days->columns().at(1).barHeight, 4.0);
        // The bars stand on one line, whatever their heights.
        for (const ChartBar *bar : days->bars())
            QCOMPARE(bar->mapTo(days, bar->rect().bottomLeft()).y(),
                     days->bars().at(0)->mapTo(days, days->bars().at(0)->rect().bottomLeft()).y());
        QCOMPARE(days->averageText(), QStringLiteral("Avg 0.5h/day")); // 3 h 20 min over seven days
        QCOMPARE(m_page->hourOfDayCard()->peakText(), QStringLiteral("Peak listening: 9:00"));
    }

    void allTimeChangesTheListsAndTakesTheWholeHistory()
    {
        show(TimePeriod::Week);
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
        const auto *aurora =
            qobject_cast<ArtistAvatarThumbnail *>(m_page->topArtistsCard()->rows().at(0)->picture());
        QVERIFY(aurora);
        QTRY_VERIFY_WITH_TIMEOUT(!aurora->avatar().isNull(), 20000);

        show(TimePeriod::AllTime);
        QCOMPARE(m_page->genreCard()->legend(),
                 (QList<QPair<QString, QString>>{{"Folk", "3h 20m"}, {"Rock", "1h 0m"}}));
        QCOMPARE(names(m_page->topArtistsCard()), (QStringList{kOld, kAurora}));
        QCOMPARE(times(m_page->topArtistsCard()), (QStringList{"3h 20m", "1h 0m"}));
        QCOMPARE(names(m_page->topAlbumsCard()), (QStringList{"First Light", "Northern Lights"}));
        QCOMPARE(names(m_page->topLabelsCard()), (QStringList{"Harvest", "Polar Records"}));
        // Aurora Fields stayed in the list: the same thumbnail, its picture already there.
        QCOMPARE(m_page->topArtistsCard()->rows().at(1)->picture(), aurora);
        QVERIFY(!aurora->avatar().isNull());

        // The weekday and hour cards count the whole log: Old Band's Saturday evening too, which makes
        // 21:00 as busy as 9:00; the earlier hour is the peak.
        QCOMPARE(weekdayTexts(m_page->dayOfWeekCard()),
                 (QStringList{"Mon 1h", "Tue 0h", "Wed 0h", "Thu 0h", "Fri 0h", "Sat 2h", "Sun 1h"}));
        QCOMPARE(m_page->dayOfWeekCard()->averageText(), QStringLiteral("Avg 0.6h/day"));
        QCOMPARE(m_page->hourOfDayCard()->chart()->hours().at(21).plays, 2);
        QCOMPARE(m_page->hourOfDayCard()->chart()->hours().at(9).plays, 2);
        QCOMPARE(m_page->hourOfDayCard()->peakText(), QStringLiteral("Peak listening: 9:00"));
    }

    // The page from a wide window down to the narrowest browse area, given its figures before it is shown
    // and after, with a long artist and album among them: the cards stand three, two or one to a row, each
    // as wide as it needs at least, the summary's chips go under its time where both do not fit beside each
    // other, and nothing on the page (the texts the cards paint themselves included) is cut short without
    // "…", sliced or wider than the page.
    void theCardsReflowToTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("figuresFirst");
        for (bool first : {true, false}) {
            const char *when = first ? "figures before" : "figures after";
            QTest::addRow("wide, %s", when) << 1100 << 3 << first;
            QTest::addRow("middle, %s", when) << 560 << 2 << first;
            QTest::addRow("narrowest, %s", when) << 280 << 1 << first;
        }
    }
    void theCardsReflowToTheWidth()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(bool, figuresFirst);
        m_sources.history.append(
            play("x/1.flac",
                 QStringLiteral("The Extraordinarily Long-Named Philharmonic Orchestra "
                                "and Chorus of the Northern Harbour"),
                 QStringLiteral("Symphonic Variations on a Theme of the Northern Harbour"),
                 kNow.addSecs(-7200), 2000));
        if (figuresFirst)
            show(TimePeriod::Week);
        m_page->resize(width, 700);
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
        if (!figuresFirst)
            show(TimePeriod::Week);
        QCOMPARE(names(m_page->topArtistsCard()).size(), 4);
        StatsCardGrid *grid = m_page->cardGrid();
        QTRY_COMPARE(grid->columns(), columns);
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
        }
        QCOMPARE(m_page->summary()->isStacked(), columns == 1);
        for (const QWidget *card : grid->findChildren<StatsBlock *>()) {
            QVERIFY2(card->width() >=
                         std::max(StatsCardGrid::kMinimumCardWidth, card->minimumSizeHint().width()),
                     qPrintable(test::describe(card)));
        }
        const QStringList out = test::sticksOut(m_page.get()) + test::cutTexts(m_page.get()) +
                                test::paintedTextFaults(m_page.get()) +
                                test::fixedSizesShownInPart(m_page.get());
        QVERIFY2(out.isEmpty(), qPrintable(out.join(QLatin1Char('\n'))));
        // The long names end in "…" in the narrow cards, the times beside them whole.
        if (columns == 1) {
            const TopListRow *longest = m_page->topArtistsCard()->rows().at(2);
            QVERIFY(longest->nameShown().endsWith(QChar(0x2026)));
        }
    }

    void aPeriodWithoutPlays()
    {
        m_sources = sources(false);
        show(TimePeriod::Week);
        m_page->show();
        QCOMPARE(m_page->genreCard()->donut()->countText(), QStringLiteral("0"));
        QVERIFY(m_page->genreCard()->legend().isEmpty());
        for (const TopListCard *card :
             {m_page->topArtistsCard(), m_page->topAlbumsCard(), m_page->topLabelsCard()})
            QVERIFY(card->rows().isEmpty());
        QCOMPARE(m_page->topLabelsCard()->emptyText(), QStringLiteral("No label data"));
        QCOMPARE(weekdayTexts(m_page->dayOfWeekCard()),
                 (QStringList{"Mon 0h", "Tue 0h", "Wed 0h", "Thu 0h", "Fri 0h", "Sat 0h", "Sun 0h"}));
        for (const DayOfWeekCard::Column &column : m_page->dayOfWeekCard()->columns())
            QCOMPARE(column.barHeight, 4.0);
        QCOMPARE(m_page->dayOfWeekCard()->averageText(), QString());
        QCOMPARE(m_page->hourOfDayCard()->peakText(), QStringLiteral("Peak listening: 0:00"));

        // The month holds Old Band's play: the label card fills and its empty text goes.
        show(TimePeriod::Month);
        QCOMPARE(names(m_page->topLabelsCard()), QStringList{"Harvest"});
        QCOMPARE(m_page->topLabelsCard()->emptyText(), QString());
        QCOMPARE(m_page->dayOfWeekCard()->averageText(), QStringLiteral("Avg 0.1h/day"));
    }

    void eightGenresDrawSixAndCountEight()
    {
        QList<GenreStat> genres;
        for (int n = 8; n >= 1; --n)
            genres.append({QStringLiteral("Genre %1").arg(n), double(n * 60)});
        GenreCard card;
        card.setGenres(genres);
        QCOMPARE(card.donut()->countText(), QStringLiteral("8"));
        QCOMPARE(card.legend().size(), 6);
        QCOMPARE(card.legend().first(), (QPair<QString, QString>{"Genre 8", "8min"}));
        QCOMPARE(card.legend().last(), (QPair<QString, QString>{"Genre 3", "3min"}));

        // A shorter list leaves the rows it does not need out of the legend.
        card.setGenres(genres.mid(6));
        QCOMPARE(card.donut()->countText(), QStringLiteral("2"));
        QCOMPARE(card.legend(), (QList<QPair<QString, QString>>{{"Genre 2", "2min"}, {"Genre 1", "1min"}}));
    }

    // Rows go with their entries: one that stays keeps its row wherever it moves, a new entry takes over
    // the row of one that left, and rows are made only for a list longer than any before.
    void rowsFollowTheirEntries()
    {
        const auto entries = [](const QStringList &artists) {
            QList<TopListEntry> list;
            double seconds = 3600;
            for (const QString &artist : artists)
                list.append({artist, artist, {}, {}, seconds -= 60});
            return list;
        };
        const auto avatarName = [](const TopListRow *row) {
            return qobject_cast<ArtistAvatarThumbnail *>(row->picture())->name();
        };
        TopListCard card(TopListRow::Kind::Artists);
        card.show();
        card.setEntries(entries({kAurora, kQuiet, kZoe}));
        const QList<TopListRow *> first = card.rows();

        card.setEntries(entries({kOld, kQuiet}));
        QCOMPARE(names(&card), (QStringList{kOld, kQuiet}));
        QCOMPARE(card.rows().at(1), first.at(1));
        QVERIFY(card.rows().at(0) == first.at(0) || card.rows().at(0) == first.at(2));
        QCOMPARE(avatarName(card.rows().at(0)), kOld);
        QCOMPARE(card.findChildren<TopListRow *>().size(), 3);
        QCOMPARE(card.findChildren<TopListRow *>().size() - card.rows().size(), 1);
        for (TopListRow *row : card.findChildren<TopListRow *>())
            QCOMPARE(row->isVisible(), card.rows().contains(row));

        // The same two the other way round: the same rows, swapped, in the new order on the card.
        const QList<TopListRow *> two = card.rows();
        card.setEntries(entries({kQuiet, kOld}));
        QCOMPARE(card.rows(), (QList<TopListRow *>{two.at(1), two.at(0)}));
        QTRY_VERIFY(card.rows().at(0)->y() < card.rows().at(1)->y());
        QCOMPARE(times(&card), (QStringList{"59min", "58min"}));

        card.setEntries(
            entries({kAurora, kQuiet, kZoe, kOld, QStringLiteral("Fifth"), QStringLiteral("Sixth")}));
        QCOMPARE(card.rows().size(), TopListCard::kRowLimit);
        QCOMPARE(card.findChildren<TopListRow *>().size(), TopListCard::kRowLimit);
        for (int i = 0; i < TopListCard::kRowLimit; ++i)
            QCOMPARE(avatarName(card.rows().at(i)), card.rows().at(i)->nameText());
    }

    // A name longer than the card is cut with "…" while the time beside it stays whole and inside the row;
    // a longer time later takes its width from the name.
    void aLongNameIsCutAndTheTimeStaysWhole()
    {
        const QString longName = QStringLiteral("A Very Long Album Title That Cannot Fit In A Narrow Card");
        TopListCard card(TopListRow::Kind::Albums);
        card.setEntries({{QStringLiteral("k"), longName, kZoe, {}, 125}});
        card.resize(260, card.sizeHint().height());
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        TopListRow *row = card.rows().first();
        QCOMPARE(row->nameText(), longName);
        QVERIFY(row->nameShown().endsWith(QChar(0x2026)));
        QCOMPARE(row->timeText(), QStringLiteral("2min"));
        QVERIFY(row->geometry().right() < card.width());
        const int barWidth = row->bar()->width();

        card.setEntries({{QStringLiteral("k"), longName, kZoe, {}, 7325}});
        QCOMPARE(row->timeText(), QStringLiteral("2h 2m"));
        QTRY_VERIFY(row->bar()->width() < barWidth);
        QVERIFY(row->nameShown().size() < longName.size());
    }

    void aThemeChangeRecolours()
    {
        show(TimePeriod::Week);
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
        const QList<TopListRow *> artistRows = m_page->topArtistsCard()->rows();
        const QList<TopListRow *> rowsBefore = artistRows + m_page->topAlbumsCard()->rows();
        for (const AppTheme &theme : {AppTheme::warm, AppTheme::vinyl, AppTheme::classic}) {
            ThemeManager::shared()->setCurrent(theme);
            ChartBar *artistBar = artistRows.at(0)->bar();
            compareColour(drawn(artistBar), {artistBar->width() / 2.0, 2}, theme.secondaryAccent, 0.6);
            ChartBar *albumBar = m_page->topAlbumsCard()->rows().at(0)->bar();
            compareColour(drawn(albumBar), {albumBar->width() / 2.0, 2}, theme.accent, 0.6);
            ChartBar *labelBar = m_page->topLabelsCard()->rows().at(0)->bar();
            compareColour(drawn(labelBar), {labelBar->width() / 2.0, 2}, theme.highlight, 0.6);
            QCOMPARE(qobject_cast<SymbolLabel *>(m_page->topLabelsCard()->rows().at(0)->picture())->color(),
                     theme.highlight);
            ChartBar *monday = m_page->dayOfWeekCard()->bars().at(0);
            compareColour(drawn(monday), {12, 40}, theme.accent, 0.6);

            // The donut's first slice (Rock, three fifths) just right of the top, and the second (Ambient)
            // at the lower left.
            DonutChart *donut = m_page->genreCard()->donut();
            const QImage ring = drawn(donut);
            const auto at = [](double degrees) {
                return QPointF(60 + 54 * std::cos(qDegreesToRadians(degrees)),
                               60 + 54 * std::sin(qDegreesToRadians(degrees)));
            };
            compareColour(ring, at(-60), theme.chartColors.at(0), 1);
            compareColour(ring, at(180), theme.chartColors.at(1), 1);
            // The busiest hour (9:00) at full strength.
            HourChart *hours = m_page->hourOfDayCard()->chart();
            compareColour(drawn(hours), {hours->width() / 24.0 * 9.5, 40}, theme.secondaryAccent, 1);
        }
        // Nothing was built again.
        QCOMPARE(m_page->topArtistsCard()->rows() + m_page->topAlbumsCard()->rows(), rowsBefore);
    }

    void anArtistWithoutAPictureKeepsThePlaceholder()
    {
        show(TimePeriod::Week);
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
        const QList<TopListRow *> rows = m_page->topArtistsCard()->rows();
        auto *zoe = qobject_cast<ArtistAvatarThumbnail *>(rows.at(2)->picture());
        auto *aurora = qobject_cast<ArtistAvatarThumbnail *>(rows.at(0)->picture());
        QTRY_VERIFY_WITH_TIMEOUT(zoe->isSettled() && aurora->isSettled(), 20000);
        QVERIFY(zoe->avatar().isNull());
        QVERIFY(!aurora->avatar().isNull());
        ArtistAvatarThumbnail placeholder(QStringLiteral("never shown"));
        placeholder.resize(36, 36);
        QCOMPARE(drawn(zoe), drawn(&placeholder));
        compareColour(drawn(aurora), {18, 18}, QColor(Qt::darkRed), 1);
    }
};

QUENLARK_TEST_MAIN(StatsCardsTest)
#include "tst_statscards.moc"
