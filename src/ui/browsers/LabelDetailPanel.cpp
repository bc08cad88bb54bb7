/*
 * Builds the page of one record label once, in the constructor, as a scrolling column: the back
 * bar, the header with the name, the facts and an empty summary slot, the genre chips, a divider
 * and the date-ordered LabelAlbumList. The first showEvent starts the lookUpSummary coroutine,
 * which searches Wikipedia for "<name> record label" and then for the bare name. Whatever it finds
 * is kept in m_labelWiki, and showSummary places it into the slot before lookUpFinished is
 * emitted. Each change of the vertical scroll bar tells the album list to drop the cover requests
 * of rows no longer in view.
 */
#include "ui/browsers/LabelDetailPanel.h"

#include "core/Text.h"
#include "platform/WebLink.h"
#include "services/WikipediaService.h"
#include "ui/browsers/LabelAlbumList.h"
#include "ui/browsers/LibraryFigures.h"
#include "ui/browsers/PanelParts.h"
#include "ui/kit/BareLayouts.h"
#include "ui/kit/ChipLabel.h"
#include "ui/kit/DisplayRules.h"
#include "ui/kit/Divider.h"
#include "ui/kit/FlowLayout.h"
#include "ui/kit/PlainButton.h"
#include "ui/kit/TextLabel.h"

#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Plain text format makes a name or extract containing "<" show as typed instead of being parsed
// as rich text.
TextLabel *caption(const QString &text, const QString &name, QWidget *parent)
{
    auto *label = new TextLabel(text, TextStyle::Caption, {}, SystemColor::Secondary, parent);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(name);
    return label;
}

} // namespace

LabelDetailPanel::LabelDetailPanel(const LabelInfo &label, std::function<void()> onBack,
                                   std::function<void(const Album &)> onSelectAlbum, QWidget *parent)
    : QWidget(parent), m_label(label)
{
    setObjectName(QStringLiteral("labelPanel"));
    auto *column = bareColumn(this, 0);
    // This must run before the connect below: buildContent creates m_albums, which is null until
    // then.
    auto *content = buildContent(std::move(onBack), std::move(onSelectAlbum));
    m_scroll = PanelParts::scrollArea(content, this);
    // The album list is the context object, so the connection ends with the list; every scroll
    // step, including programmatic ones, triggers the drop.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, m_albums,
            &LabelAlbumList::dropHiddenCoverRequests);
    column->addWidget(m_scroll, 1);
}

QWidget *LabelDetailPanel::buildContent(std::function<void()> onBack,
                                        std::function<void(const Album &)> onSelectAlbum)
{
    auto *content = new QWidget;
    auto *column = bareColumn(content, 0);
    // The way back scrolls with the page.
    column->addWidget(PanelParts::backBar(QStringLiteral("Labels"), QStringLiteral("labelsBack"),
                                          std::move(onBack), content));
    column->addWidget(buildHeader());
    if (QWidget *genres = buildGenres())
        column->addWidget(genres);
    column->addWidget(PanelParts::padded(new Divider, 0, 0));
    // The list receives its albums already sorted by date, and the selection callback is moved
    // into it, so only the list calls it.
    m_albums = new LabelAlbumList(inDateOrder(m_label.albums), std::move(onSelectAlbum), content);
    // The wrapper exists only to put 8 px above the list, between it and the divider.
    auto *albums = new QWidget(content);
    auto *albumsLayout = new QVBoxLayout(albums);
    albumsLayout->setContentsMargins(0, 8, 0, 0);
    albumsLayout->addWidget(m_albums);
    column->addWidget(albums);
    // The stretch keeps everything packed at the top when the content is shorter than the
    // viewport.
    column->addStretch(1);
    return content;
}

QWidget *LabelDetailPanel::buildHeader()
{
    auto *header = new QWidget;
    auto *column = new QVBoxLayout(header);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(6);
    auto *name =
        new TextLabel(m_label.name, TextStyle::LargeTitle, TextStyles::Bold, SystemColor::Primary, header);
    name->setTextFormat(Qt::PlainText);
    name->setWordWrap(true);
    name->setObjectName(QStringLiteral("labelName"));
    column->addWidget(name);
    column->addWidget(buildFacts());
    // An empty layout held as a placeholder so that a summary arriving later lands under the
    // facts; showSummary fills it.
    m_summarySlot = bareColumn();
    column->addLayout(m_summarySlot);
    return header;
}

QWidget *LabelDetailPanel::buildFacts()
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("labelFacts"));
    auto *column = bareColumn(box, 6);
    auto *counts = new TextLabel(Text::albumsAndTracks(m_label.albumCount, m_label.trackCount),
                                 TextStyle::Title3, {}, SystemColor::Secondary, box);
    counts->setObjectName(QStringLiteral("labelCounts"));
    column->addWidget(counts);

    auto *facts = new QVBoxLayout;
    facts->setContentsMargins(0, 4, 0, 0);
    facts->setSpacing(4);
    const QList<Album> &albums = m_label.albums;
    // Each fact line is added only when its figure is known: no dated album, no DR value or no
    // format text means no line.
    if (const QString years = LibraryFigures::dateRange(albums); !years.isEmpty())
        facts->addWidget(caption(QStringLiteral("Years: ") + years, QStringLiteral("years"), box));
    if (const std::optional<int> dr = LibraryFigures::avgDR(albums)) {
        auto *avg = new TextLabel(QStringLiteral("Avg ") + DisplayRules::drBadgeText(*dr), TextStyle::Caption,
                                  TextStyles::Bold | TextStyles::Monospaced, DisplayRules::drColor(*dr), box);
        avg->setObjectName(QStringLiteral("avgDR"));
        facts->addWidget(avg);
    }
    if (const QStringList formats = LibraryFigures::formats(albums); !formats.isEmpty())
        facts->addWidget(caption(QStringLiteral("Formats: ") + formats.join(QStringLiteral(", ")),
                                 QStringLiteral("formats"), box));
    column->addLayout(facts);
    // The artists line is added only when at least one album exists; an empty artist text still
    // counts as one artist.
    if (const QStringList artists = artistsOf(albums); !artists.isEmpty()) {
        auto *line = caption(artistsLine(artists), QStringLiteral("artists"), box);
        line->setWordWrap(true);
        line->setContentsMargins(0, 2, 0, 0);
        column->addWidget(line);
    }
    return box;
}

QWidget *LabelDetailPanel::buildGenres()
{
    // mid caps the list at kMaxGenres and returns the whole list when it is shorter; no genres
    // means no chip box at all, and the caller skips the null.
    const QStringList genres = LibraryFigures::allGenres(m_label.albums).mid(0, kMaxGenres);
    if (genres.isEmpty())
        return nullptr;
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("genreChips"));
    auto *flow = new FlowLayout(6, box);
    flow->setContentsMargins(16, 0, 16, 12);
    ChipLabel::Look look;
    look.font = TextStyles::font(TextStyle::Body, TextStyles::Medium);
    look.font.setPixelSize(10); // points are device-independent pixels
    look.color = SystemColor::Secondary;
    look.fillOpacity = 0;
    look.horizontalPadding = 8;
    look.verticalPadding = 3;
    look.strokeWidth = 1;
    look.strokeOpacity = 0.3;
    for (const QString &genre : genres) {
        auto *chip = new ChipLabel(genre.toUpper(), look, box);
        // The chip shows the genre upper-cased, but the object name keeps the spelling first met,
        // e.g. "genre:Jazz" for a chip reading "JAZZ".
        chip->setObjectName(QStringLiteral("genre:") + genre);
        flow->addWidget(chip);
    }
    return box;
}

QString LabelDetailPanel::artistsLine(const QStringList &artists)
{
    // With 12 artists the line holds the first ten joined by ", " and "..." directly after the
    // tenth name; with exactly ten there is no "...".
    QString line = QStringLiteral("Artists: ") + artists.mid(0, kMaxArtists).join(QStringLiteral(", "));
    if (artists.size() > kMaxArtists)
        line += QStringLiteral("...");
    return line;
}

QStringList LabelDetailPanel::artistsOf(const QList<Album> &albums)
{
    QStringList artists;
    // Deduplication compares lower-cased keys but appends the original text, so "ABBA" then "Abba"
    // keeps "ABBA". The code-point sort places upper-case before lower-case, e.g. "Zed" before
    // "abc".
    QSet<QString> seen;
    for (const Album &album : albums) {
        const QString key = Text::lower(album.artist);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        artists.append(album.artist);
    }
    std::sort(artists.begin(), artists.end(), Text::codePointLess);
    return artists;
}

QList<Album> LabelDetailPanel::inDateOrder(QList<Album> albums)
{
    // A stable sort keeps albums with equal date texts in their given order, and an empty date
    // sorts before any dated one.
    std::stable_sort(albums.begin(), albums.end(),
                     [](const Album &a, const Album &b) { return Text::codePointLess(a.date, b.date); });
    return albums;
}

void LabelDetailPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // m_started keeps hiding and re-showing the page from starting a second look-up.
    if (m_started)
        return;
    m_started = true;
    // The returned task is not awaited; the look-up continues in the background and reports its
    // end only through lookUpFinished.
    lookUpSummary();
}

QCoro::Task<> LabelDetailPanel::lookUpSummary()
{
    // The row of the albums without a label would find a page about the word.
    if (m_label.id == Text::foldKey(QStringLiteral("Unknown"))) {
        // The signal is emitted even when no search is made, so anyone waiting on it still sees an
        // end.
        Q_EMIT lookUpFinished();
        co_return;
    }
    // The panel may be destroyed while a search is pending; self becomes null then, and nothing of
    // this may be touched after resuming. The name is copied into the coroutine frame for the same
    // reason.
    QPointer<LabelDetailPanel> self(this);
    const QString name = m_label.name;
    std::optional<WikiSummary> summary =
        co_await WikipediaService::search(name + QStringLiteral(" record label"), QStringLiteral("en"));
    if (!self)
        co_return;
    // The bare-name search runs only when the "record label" search found nothing.
    if (!summary) {
        summary = co_await WikipediaService::search(name, QStringLiteral("en"));
        if (!self)
            co_return;
    }
    // Both searches may have found nothing; showSummary then adds nothing, but lookUpFinished is
    // still emitted.
    m_labelWiki = std::move(summary);
    showSummary();
    Q_EMIT lookUpFinished();
}

void LabelDetailPanel::showSummary()
{
    if (!m_labelWiki)
        return;
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("labelWiki"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 6, 0, 0);
    column->setSpacing(4);
    auto *extract = caption(m_labelWiki->extract, QStringLiteral("wikiExtract"), box);
    extract->setWordWrap(true);
    // The height is capped at six line spacings, so a longer extract is cut off at the bottom
    // rather than elided.
    extract->setMaximumHeight(kExtractLines * extract->fontMetrics().lineSpacing());
    extract->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(extract);
    if (!m_labelWiki->pageURL.isEmpty()) {
        auto *more = new PlainButton(box);
        more->setObjectName(QStringLiteral("readMore"));
        more->addLabelWidget(new TextLabel(QStringLiteral("Read more on Wikipedia"), TextStyle::Caption2, {},
                                           SystemColor::Blue, more));
        const QString page = m_labelWiki->pageURL;
        // The URL is copied into the lambda, so a click does not depend on m_labelWiki; the button
        // is the context, so the connection ends with it.
        connect(more, &QAbstractButton::clicked, more,
                [page] { WebLink::open(QUrl(page, QUrl::StrictMode)); });
        column->addWidget(more, 0, Qt::AlignLeft);
    }
    m_summarySlot->addWidget(box);
    // The panel is normally already on screen when the summary arrives, so the new box is shown
    // explicitly.
    box->show();
}
