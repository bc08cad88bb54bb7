#include "ui/browsers/ArtistDetailPanel.h"

#include "services/ArtistAvatarService.h"
#include "services/LastFMService.h"
#include "services/MusicBrainzService.h"
#include "services/WikipediaService.h"
#include "ui/albums/AlbumGridView.h"
#include "ui/browsers/ArtistHeader.h"
#include "ui/browsers/ArtistInfoSections.h"
#include "ui/browsers/BrowserBackBar.h"
#include "ui/browsers/LibraryFigures.h"
#include "ui/browsers/LibraryStatsSection.h"
#include "ui/kit/ActivitySpinner.h"
#include "ui/kit/Divider.h"
#include "ui/kit/TextLabel.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

QWidget *padded(QWidget *widget, int top, int bottom)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(16, top, 16, bottom);
    layout->addWidget(widget);
    widget->setParent(box);
    return box;
}

} // namespace

ArtistDetailPanel::ArtistDetailPanel(const ArtistInfo &artist, std::function<void()> onBack,
                                     std::function<void(const Album &)> onSelectAlbum, QWidget *parent)
    : QWidget(parent), m_artist(artist)
{
    setObjectName(QStringLiteral("artistPanel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new BrowserBackBar(QStringLiteral("Artists"), QStringLiteral("artistsBack"), std::move(onBack), this));

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setWidget(buildContent(std::move(onSelectAlbum)));
    m_scroll->widget()->setAutoFillBackground(false);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, m_discography,
            &AlbumGridView::dropHiddenCoverRequests);
    column->addWidget(m_scroll, 1);
}

QWidget *ArtistDetailPanel::buildContent(std::function<void(const Album &)> onSelectAlbum)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new ArtistHeader(m_artist.name, ArtistPortrait::Look(), content);
    column->addWidget(m_header);

    m_loadingRow = new QWidget(content);
    m_loadingRow->setObjectName(QStringLiteral("loadingRow"));
    auto *loadingLayout = new QHBoxLayout(m_loadingRow);
    loadingLayout->setContentsMargins(16, 0, 16, 0);
    loadingLayout->setSpacing(8);
    loadingLayout->addWidget(new ActivitySpinner(m_loadingRow));
    loadingLayout->addWidget(new TextLabel(QStringLiteral("Loading..."), TextStyle::Caption, {},
                                           SystemColor::Secondary, m_loadingRow));
    loadingLayout->addStretch(1);
    column->addWidget(m_loadingRow);
    m_sections = new ArtistInfoSections(content);
    m_sections->setObjectName(QStringLiteral("infoSections"));
    m_sections->hide();
    column->addWidget(m_sections);

    column->addWidget(padded(new Divider, 12, 0));
    column->addWidget(
        new LibraryStatsSection(m_artist.albumCount, m_artist.trackCount, m_artist.albums, content));
    column->addWidget(padded(new Divider, 12, 0));
    auto *title = new TextLabel(QStringLiteral("Discography (%1 albums)").arg(m_artist.albumCount),
                                TextStyle::Headline, {}, SystemColor::Primary, content);
    title->setObjectName(QStringLiteral("discographyTitle"));
    column->addWidget(padded(title, 12, 4));

    m_discography =
        new AlbumGridView(m_artist.albums, QString(), std::move(onSelectAlbum), std::nullopt, content);
    m_discography->setObjectName(QStringLiteral("discography"));
    m_discography->setEmbedded(true);
    column->addWidget(m_discography);
    column->addStretch(1);
    showInfo();
    return content;
}

ArtistHeaderModel ArtistDetailPanel::headerModel() const
{
    ArtistHeaderModel::Inputs inputs;
    inputs.mbInfo = m_mbInfo;
    inputs.lastfm = m_lastfm;
    inputs.wikiSummary = m_wikiSummary;
    inputs.libraryGenres = LibraryFigures::allGenres(m_artist.albums);
    return ArtistHeaderModel::build(inputs);
}

void ArtistDetailPanel::showInfo()
{
    const ArtistHeaderModel model = headerModel();
    m_header->setModel(model);
    m_sections->setModel(model);
}

void ArtistDetailPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    loadInfo();
}

QCoro::Task<> ArtistDetailPanel::loadInfo()
{
    const QString name = m_artist.name;
    if (name.isEmpty()) {
        // An empty search would answer with some other artist.
        finishLoading();
        co_return;
    }
    QPointer<ArtistDetailPanel> self(this);
    QCoro::Task<std::optional<MBArtistInfo>> musicBrainz = MusicBrainzService::searchArtist(name);
    QCoro::Task<std::optional<LastFMArtist>> lastfm = LastFMService::fetchArtist(name);
    std::optional<MBArtistInfo> mbInfo = co_await musicBrainz;
    std::optional<LastFMArtist> lastfmInfo = co_await lastfm;
    if (!self)
        co_return;
    m_mbInfo = std::move(mbInfo);
    m_lastfm = std::move(lastfmInfo);
    showInfo();

    if (m_mbInfo && m_mbInfo->wikipediaSlug) {
        const QString slug = *m_mbInfo->wikipediaSlug;
        std::optional<WikiSummary> summary = co_await WikipediaService::fetchSummary(slug);
        if (!self)
            co_return;
        m_wikiSummary = std::move(summary);
    }
    if (!m_wikiSummary) {
        std::optional<WikiSummary> summary = co_await WikipediaService::searchArtist(name);
        if (!self)
            co_return;
        m_wikiSummary = std::move(summary);
    }
    showInfo();

    std::optional<QImage> picture = co_await ArtistAvatarService::avatar(name);
    if (!self)
        co_return;
    if (picture) {
        m_artistImage = *picture;
        m_header->setPicture(m_artistImage);
    }
    finishLoading();
}

void ArtistDetailPanel::finishLoading()
{
    m_loading = false;
    m_loadingRow->hide();
    m_sections->show();
    Q_EMIT loadingFinished();
}
