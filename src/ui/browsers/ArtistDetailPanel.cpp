/*
 * Builds one artist's page on top of ProfilePage, adding the library parts to the profile's column
 * and filling them from the artist copy held in m_artist. The constructor runs in a fixed order:
 * the parts are made, "In your library" is filled, scrolling is wired to the discography, and the
 * information is started. showStats either fills the figures at once or hands them to
 * computeStats, which works them out on the work pool and passes them to fillStats when done.
 * headerModel adds the library's genres to the look-ups ProfilePage holds, and lookUpPicture
 * answers ProfilePage with the artist avatar.
 */
#include "ui/browsers/ArtistDetailPanel.h"

#include "core/Teardown.h"
#include "core/WorkPool.h"
#include "services/ArtistAvatarService.h"
#include "ui/albums/AlbumGridView.h"
#include "ui/browsers/LibraryFigures.h"
#include "ui/browsers/LibraryStatsSection.h"
#include "ui/browsers/PanelParts.h"
#include "ui/kit/BareLayouts.h"
#include "ui/kit/Divider.h"
#include "ui/kit/TextLabel.h"

#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <QCoroFuture>

using PanelParts::padded;

ArtistDetailPanel::ArtistDetailPanel(const ArtistInfo &artist, std::function<void()> onBack,
                                     std::function<void(const Album &)> onSelectAlbum, QWidget *parent)
    : ProfilePage({artist.name, ArtistPortrait::Look(), QStringLiteral("Artists"),
                   QStringLiteral("artistsBack"), std::move(onBack)},
                  parent),
      m_artist(artist)
{
    setObjectName(QStringLiteral("artistPanel"));
    // This must come first: it creates m_statsSlot, which fillStats writes into, and
    // m_discography, which the connect below needs.
    addLibraryParts(std::move(onSelectAlbum));
    // For an artist of few tracks, statsShown is emitted here, inside the constructor, before any
    // caller has had a chance to connect to it.
    showStats();
    // Each scroll step lets the grid drop its cover requests for albums out of view.
    connect(scrollArea()->verticalScrollBar(), &QScrollBar::valueChanged, m_discography,
            &AlbumGridView::dropHiddenCoverRequests);
    showInfo();
}

void ArtistDetailPanel::addLibraryParts(std::function<void(const Album &)> onSelectAlbum)
{
    QVBoxLayout *column = this->column();
    QWidget *content = scrollArea()->widget();
    // The stats slot sits between two dividers and stays empty until fillStats adds the section.
    column->addWidget(padded(new Divider, 12, 0));
    m_statsSlot = bareColumn();
    column->addLayout(m_statsSlot);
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
}

void ArtistDetailPanel::showStats()
{
    // The boundary is inclusive: an artist of 1000 tracks is worked out here on the GUI thread,
    // while one of 1001 goes to the pool.
    if (m_artist.trackCount <= kPoolThreshold) {
        fillStats(LibraryFigures::figuresOf(m_artist.albums));
        return;
    }
    computeStats();
}

QCoro::Task<> ArtistDetailPanel::computeStats()
{
    // The coroutine can outlive the panel while it is suspended, so fillStats is only reached
    // through this guard, which is null once the panel is deleted.
    QPointer<ArtistDetailPanel> self(this);
    // The lambda captures its own copy of the albums, so the pool thread reads no member of the
    // panel.
    QFuture<LibraryFigures::AlbumFigures> computing = QtConcurrent::run(
        workPool(), [albums = m_artist.albums] { return LibraryFigures::figuresOf(albums); });
    // The figures come on a later turn of the event loop even when the pool is done first, so that they are
    // never shown while the page is still being made, before anyone can follow statsShown.
    co_await Teardown::sleepFor(std::chrono::milliseconds(0));
    const LibraryFigures::AlbumFigures figures = co_await Teardown::FutureWait(computing);
    if (self)
        self->fillStats(figures);
}

void ArtistDetailPanel::fillStats(const LibraryFigures::AlbumFigures &figures)
{
    // m_stats is set before statsShown is emitted, so handlers of the signal already get the
    // section from stats().
    m_stats = new LibraryStatsSection(m_artist.albumCount, m_artist.trackCount, figures);
    m_statsSlot->addWidget(m_stats);
    Q_EMIT statsShown();
}

ArtistHeaderModel ArtistDetailPanel::headerModel() const
{
    ArtistHeaderModel::Inputs inputs;
    inputs.mbInfo = mbInfo();
    inputs.lastfm = lastfm();
    inputs.wikiSummary = wikiSummary();
    // The library's genres are passed so that build can fall back on them when Last.fm gives no
    // tags.
    inputs.libraryGenres = LibraryFigures::allGenres(m_artist.albums);
    return ArtistHeaderModel::build(inputs);
}

QCoro::Task<std::optional<QImage>> ArtistDetailPanel::lookUpPicture(QString name)
{
    co_return co_await ArtistAvatarService::avatar(std::move(name));
}
