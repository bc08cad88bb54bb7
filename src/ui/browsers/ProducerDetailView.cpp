/*
 * Builds one producer's page and fills it in as data arrives. The constructor lays out the back
 * bar, a scrolling header (portrait, name, roles, count and biography), a divider and an embedded
 * album grid, then shows the albums and the biography state. The first showEvent starts loadInfo,
 * a coroutine that fetches the avatar and the encyclopaedia summary and, if needed, runs its own
 * credit scan on the work pool. Every step after an await first checks through a QPointer that the
 * page still exists. showAlbums and showBiography rebuild the shown state from the fields and may
 * be called any number of times.
 */
#include "ui/browsers/ProducerDetailView.h"
#include "core/WorkPool.h"
#include "ui/kit/BareLayouts.h"

#include "platform/WebLink.h"
#include "services/ArtistAvatarService.h"
#include "services/ProducerCredits.h"
#include "services/WikipediaService.h"
#include "ui/albums/AlbumGridView.h"
#include "ui/browsers/ArtistPortrait.h"
#include "ui/browsers/PanelParts.h"
#include "ui/kit/Divider.h"
#include "ui/kit/LineLimitedLabel.h"
#include "ui/kit/LoadingLine.h"
#include "ui/kit/PlainButton.h"
#include "ui/kit/TextLabel.h"
#include "ui/kit/ThemeManager.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QUrl>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <QCoroFuture>

namespace {

// The biography label is cut to this many lines.
constexpr int kBiographyLines = 6;

ArtistPortrait::Look portraitLook()
{
    ArtistPortrait::Look look;
    look.pictureSide = 120;
    look.placeholderSide = 120;
    look.placeholderSymbol = QStringLiteral("person.badge.key.fill");
    look.symbolSide = 32;
    look.symbolColor = ThemeManager::shared()->current().highlight;
    // The portrait here only shows the picture; a click on it does not open the full image.
    look.opensFullImage = false;
    return look;
}

TextLabel *plainLabel(const QString &text, TextStyle style, SystemColor color, QWidget *parent)
{
    // Plain text makes names and roles show literally, even when they contain characters Qt would
    // read as rich-text markup.
    auto *label = new TextLabel(text, style, {}, color, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

// m_openedWithoutAlbums records only the list the page was opened with, so records passed in later
// by setProducerAlbums do not change whether loadInfo runs its own scan.
ProducerDetailView::ProducerDetailView(const QString &name, const QList<ProducerAlbum> &producerAlbums,
                                       const QList<Album> &albums, std::function<void()> onBack,
                                       std::function<void(const Album &)> onSelectAlbum, QWidget *parent)
    : QWidget(parent), m_name(name), m_producerAlbums(producerAlbums), m_albums(albums),
      m_openedWithoutAlbums(producerAlbums.isEmpty())
{
    setObjectName(QStringLiteral("producerPage"));
    auto *column = bareColumn(this, 0);
    column->addWidget(PanelParts::backBar(QStringLiteral("Producers"), QStringLiteral("producersBack"),
                                          std::move(onBack), this));

    auto *content = new QWidget;
    auto *contentColumn = bareColumn(content, 12);
    contentColumn->addWidget(buildHeader(content));
    auto *divider = new QWidget(content);
    auto *dividerRow = new QHBoxLayout(divider);
    dividerRow->setContentsMargins(16, 0, 16, 0);
    dividerRow->addWidget(new Divider(divider));
    contentColumn->addWidget(divider);
    // The grid starts empty; showAlbums fills it at the end of the constructor.
    m_grid = new AlbumGridView({}, QString(), std::move(onSelectAlbum), std::nullopt, content);
    m_grid->setObjectName(QStringLiteral("producerAlbums"));
    m_grid->setEmbedded(true);
    contentColumn->addWidget(m_grid);
    contentColumn->addStretch(1);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setWidget(content);
    content->setAutoFillBackground(false);
    // Each scroll step asks the grid to drop cover requests for tiles that are no longer in view.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, m_grid,
            &AlbumGridView::dropHiddenCoverRequests);
    column->addWidget(m_scroll, 1);

    connect(ThemeManager::shared(), &ThemeManager::currentChanged, this, &ProducerDetailView::applyTheme);
    // Before any look-up, m_loading is still true and there is no summary, so this shows "Loading
    // bio..." in place of the extract.
    showAlbums();
    showBiography();
}

ProducerDetailView::~ProducerDetailView()
{
    *m_stopOwnScan = true;
}

QWidget *ProducerDetailView::buildHeader(QWidget *parent)
{
    auto *header = new QWidget(parent);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(16);
    m_portrait = new ArtistPortrait(portraitLook(), header);
    row->addWidget(m_portrait, 0, Qt::AlignTop);

    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    auto *title =
        new TextLabel(m_name, TextStyle::LargeTitle, TextStyles::Bold, SystemColor::Primary, header);
    title->setObjectName(QStringLiteral("producerName"));
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    titles->addWidget(title);
    m_roles = plainLabel({}, TextStyle::Subheadline, SystemColor::Secondary, header);
    m_roles->setObjectName(QStringLiteral("producerRoles"));
    m_roles->setWordWrap(true);
    titles->addWidget(m_roles);
    m_count = plainLabel({}, TextStyle::Caption, SystemColor::Tertiary, header);
    m_count->setObjectName(QStringLiteral("producerAlbumCount"));
    titles->addWidget(m_count);
    titles->addWidget(buildBiography(header));
    titles->addStretch(1);
    row->addLayout(titles, 1);
    return header;
}

QWidget *ProducerDetailView::buildBiography(QWidget *parent)
{
    auto *biography = new QWidget(parent);
    auto *column = new QVBoxLayout(biography);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(4);

    m_extract =
        new LineLimitedLabel({}, kBiographyLines, TextStyle::Caption, {}, SystemColor::Secondary, biography);
    m_extract->setObjectName(QStringLiteral("producerBio"));
    column->addWidget(m_extract);
    auto *wikipedia = new PlainButton(biography);
    wikipedia->setObjectName(QStringLiteral("producerWikipedia"));
    wikipedia->addLabelWidget(
        plainLabel(QStringLiteral("Wikipedia"), TextStyle::Caption2, SystemColor::Blue, wikipedia));
    connect(wikipedia, &QAbstractButton::clicked, this, [this] {
        // The summary is read at click time, so a click before the look-up ends does nothing.
        if (m_wikiSummary)
            WebLink::open(QUrl(m_wikiSummary->pageURL, QUrl::StrictMode));
    });
    m_wikipedia = wikipedia;
    column->addWidget(m_wikipedia, 0, Qt::AlignLeft);

    m_loadingBio = new LoadingLine({.text = QStringLiteral("Loading bio..."),
                                    .style = TextStyle::Caption2,
                                    .color = SystemColor::Tertiary,
                                    .spacing = 4},
                                   QStringLiteral("producerLoadingBio"), biography);
    column->addWidget(m_loadingBio);
    return biography;
}

void ProducerDetailView::setProducerAlbums(const QList<ProducerAlbum> &producerAlbums)
{
    m_producerAlbums = producerAlbums;
    showAlbums();
}

const QList<ProducerAlbum> &ProducerDetailView::shownAlbums() const
{
    // Any records from the list win. Once the list passes a non-empty list, the page's self-loaded
    // records are no longer shown.
    return m_producerAlbums.isEmpty() ? m_selfLoadedAlbums : m_producerAlbums;
}

void ProducerDetailView::showAlbums()
{
    const QList<ProducerAlbum> &shown = shownAlbums();
    m_roles->setText(ProducerCredits::headerRoleLine(shown));
    // An empty role line is hidden so it leaves no blank gap in the header.
    m_roles->setVisible(!m_roles->text().isEmpty());
    m_count->setText(QString::number(shown.size()) + QStringLiteral(" albums in library"));
    QList<Album> albums;
    QHash<QString, QString> captions;
    for (const ProducerAlbum &record : shown) {
        albums.append(record.album);
        // Captions are keyed by the record's id, one per album tile.
        captions.insert(record.id, ProducerCredits::albumRoleLine(record));
    }
    m_grid->setAlbums(albums);
    // The caption colour is taken from the theme at this moment, which is why applyTheme calls
    // this again.
    m_grid->setCaptions(captions, ThemeManager::shared()->current().highlight);
}

void ProducerDetailView::showBiography()
{
    const bool hasExtract = m_wikiSummary && !m_wikiSummary->extract.isEmpty();
    m_extract->setText(hasExtract ? m_wikiSummary->extract : QString());
    m_extract->setVisible(hasExtract);
    m_wikipedia->setVisible(hasExtract && !m_wikiSummary->pageURL.isEmpty());
    // The loading line shows only while nothing is known yet. An extract that arrives hides it
    // even while the album scan still runs, and once loading ends with no extract, the biography
    // area shows nothing at all.
    m_loadingBio->setVisible(!hasExtract && m_loading);
}

void ProducerDetailView::applyTheme()
{
    const QColor highlight = ThemeManager::shared()->current().highlight;
    m_portrait->setSymbolColor(highlight);
    // Re-running showAlbums rebuilds the captions in the new highlight colour.
    showAlbums();
}

void ProducerDetailView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show starts the look-ups; showing the page again does not repeat them.
    if (m_started)
        return;
    m_started = true;
    // The returned task is not awaited: the coroutine runs until its first co_await and resumes on
    // its own as results arrive.
    loadInfo();
}

QCoro::Task<> ProducerDetailView::loadInfo()
{
    // The page may be destroyed while the coroutine is suspended; the QPointer becomes null then,
    // and every resumption checks it before touching members.
    QPointer<ProducerDetailView> self(this);
    // An empty name would be looked up as some other person.
    if (!m_name.isEmpty()) {
        const QString name = m_name;
        QCoro::Task<std::optional<QImage>> picture = ArtistAvatarService::avatar(name);
        // Both tasks are created before either is awaited, so both look-ups are under way
        // together. The picture is stored first even if the summary arrives first.
        QCoro::Task<std::optional<WikiSummary>> summary = WikipediaService::searchArtist(name);
        std::optional<QImage> avatar = co_await picture;
        if (!self)
            co_return;
        // A failed avatar look-up stores an empty image.
        m_avatar = avatar.value_or(QImage());
        m_portrait->setPicture(m_avatar);
        std::optional<WikiSummary> wiki = co_await summary;
        if (!self)
            co_return;
        m_wikiSummary = std::move(wiki);
        showBiography();
    }
    // The page scans by itself only when it was opened without records and there are library
    // albums to scan.
    if (m_openedWithoutAlbums && !m_albums.isEmpty()) {
        co_await loadOwnAlbums();
        if (!self)
            co_return;
    }
    // This point is also reached with an empty name: no look-ups run, loading ends and the loading
    // line hides.
    m_loading = false;
    showBiography();
    // loadInfo runs once per page, so this signal is emitted at most once.
    Q_EMIT loadingFinished();
}

QCoro::Task<> ProducerDetailView::loadOwnAlbums()
{
    QPointer<ProducerDetailView> self(this);
    QFuture<QList<ProducerAlbum>> scanning =
        QtConcurrent::run(workPool(), [name = m_name, albums = m_albums, stop = m_stopOwnScan] {
            return ProducerCredits::albumsCrediting(name, albums, *stop);
        });
    QList<ProducerAlbum> found = co_await scanning;
    // A result that arrives after the page is gone is dropped here.
    if (!self)
        co_return;
    m_selfLoadedAlbums = std::move(found);
    showAlbums();
}
