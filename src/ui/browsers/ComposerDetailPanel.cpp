/*
 * Builds a composer's page on top of ProfilePage by adding, below the profile column, a divider, a
 * slot for the "In your library" figures, another divider, the compositions heading and a
 * CompositionList. The constructor fills the figures and the information once. setTracks and
 * setComposer replace the tracks, rewrite the heading and list, and recompute the figures. The
 * figures are worked out inline for small selections and on the work pool for large ones, and a
 * generation counter drops pooled results that arrive after newer tracks. The picture comes only
 * from the Wikipedia summary's thumbnail, through fetchImage.
 */
#include "ui/browsers/ComposerDetailPanel.h"
#include "core/WorkPool.h"
#include "ui/kit/BareLayouts.h"

#include "services/ArtistAvatarService.h"
#include "ui/browsers/CompositionList.h"
#include "ui/browsers/LibraryFigures.h"
#include "ui/browsers/LibraryStatsSection.h"
#include "ui/browsers/PanelParts.h"
#include "ui/kit/Divider.h"
#include "ui/kit/TextLabel.h"

#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <QCoroFuture>

using PanelParts::padded;

namespace {

// The Performers row lists at most this many names; for example, 8 performers show only the first
// 5.
constexpr int kPerformersShown = 5;

QString headingText(qsizetype tracks)
{
    return QStringLiteral("Compositions (%1 tracks)").arg(tracks);
}

} // namespace

namespace {

ArtistPortrait::Look portraitLook()
{
    ArtistPortrait::Look look;
    // The picture and its placeholder share the one side, kPictureSide (140).
    look.pictureSide = look.placeholderSide = ComposerDetailPanel::kPictureSide;
    look.placeholderSymbol = QStringLiteral("music.quarternote.3");
    return look;
}

} // namespace

ComposerDetailPanel::ComposerDetailPanel(const ComposerInfo &composer, TrackSelection tracks,
                                         std::function<void()> onBack, QWidget *parent)
    : ProfilePage({composer.name, portraitLook(), QStringLiteral("Composers"),
                   QStringLiteral("composersBack"), std::move(onBack)},
                  parent),
      m_composer(composer), m_tracks(std::move(tracks))
{
    setObjectName(QStringLiteral("composerPanel"));
    // This must come before showStats, because fillStats writes into m_statsSlot, which stays null
    // until addLibraryParts creates it.
    addLibraryParts();
    showStats();
    showInfo();
}

void ComposerDetailPanel::addLibraryParts()
{
    QVBoxLayout *column = this->column();
    QWidget *content = scrollArea()->widget();
    column->addWidget(padded(new Divider, 12, 0));
    // An empty column kept as a slot; each fillStats call empties it and puts a fresh stats
    // section in.
    m_statsSlot = bareColumn();
    column->addLayout(m_statsSlot);
    column->addWidget(padded(new Divider, 12, 0));
    m_heading =
        new TextLabel(headingText(m_tracks.size()), TextStyle::Headline, {}, SystemColor::Primary, content);
    m_heading->setObjectName(QStringLiteral("compositionsTitle"));
    column->addWidget(padded(m_heading, 12, 4));
    m_compositions = new CompositionList(m_tracks, content);
    column->addWidget(m_compositions);
    column->addStretch(1);
}

void ComposerDetailPanel::setTracks(TrackSelection tracks)
{
    m_tracks = std::move(tracks);
    m_heading->setText(headingText(m_tracks.size()));
    m_compositions->setTracks(m_tracks);
    // showStats raises the generation, so a pooled computation still running for the previous
    // tracks is discarded when it finishes.
    showStats();
}

void ComposerDetailPanel::setComposer(const ComposerInfo &composer, TrackSelection tracks)
{
    // Compared before m_composer is overwritten. Only a change of genres reruns showInfo, because
    // headerModel reads the library genres from m_composer.
    const bool genresChanged = composer.genres != m_composer.genres;
    m_composer = composer;
    setTracks(std::move(tracks));
    if (genresChanged)
        showInfo();
}

void ComposerDetailPanel::showStats()
{
    // The generation rises on every call, inline ones included. For example, 5000 tracks start a
    // pool job as generation 1; 10 new tracks then become generation 2 and are filled at once;
    // when the job ends, 1 != 2, so its figures are dropped.
    const quint64 generation = ++m_statsGeneration;
    // Up to 1000 tracks are counted here on the GUI thread; 1001 or more go to the pool.
    if (m_tracks.size() <= kPoolThreshold) {
        fillStats(LibraryFigures::figuresOf(m_tracks));
        return;
    }
    // The task isn't awaited here; computeStats fills the section itself when it resumes.
    computeStats(m_tracks, generation);
}

QCoro::Task<> ComposerDetailPanel::computeStats(TrackSelection tracks, quint64 generation)
{
    // The guard is taken before suspending, because the page may be deleted while the pool works.
    // A null guard stops the check before any member is read.
    QPointer<ComposerDetailPanel> self(this);
    QFuture<LibraryFigures::TrackFigures> computing = QtConcurrent::run(
        workPool(), [tracks = std::move(tracks)] { return LibraryFigures::figuresOf(tracks); });
    const LibraryFigures::TrackFigures figures = co_await computing;
    // The page went away, or newer tracks arrived meanwhile.
    if (!self || generation != m_statsGeneration)
        co_return;
    fillStats(figures);
}

void ComposerDetailPanel::fillStats(const LibraryFigures::TrackFigures &figures)
{
    // Removes the previous section, deleting each widget and its layout item. On the first fill
    // the slot is empty and the loop does nothing.
    while (QLayoutItem *item = m_statsSlot->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    auto *stats = new LibraryStatsSection;
    stats->addTextRow(QStringLiteral("Tracks"), QString::number(figures.tracks));
    stats->addTextRow(QStringLiteral("Albums"), QString::number(figures.albums));
    stats->addTextRow(QStringLiteral("Total duration"), LibraryFigures::formatDuration(figures.duration));
    // With no performers the row is left out. mid also copes with fewer than five names.
    if (!figures.performers.isEmpty())
        stats->addTextRow(QStringLiteral("Performers"),
                          figures.performers.mid(0, kPerformersShown).join(QStringLiteral(", ")));
    m_statsSlot->addWidget(stats);
    // Emitted after every fill, whether the figures were computed inline or pooled.
    Q_EMIT statsShown();
}

ArtistHeaderModel ComposerDetailPanel::headerModel() const
{
    ArtistHeaderModel::Inputs inputs;
    inputs.mbInfo = mbInfo();
    inputs.lastfm = lastfm();
    inputs.wikiSummary = wikiSummary();
    inputs.libraryGenres = m_composer.genres;
    // A composer's header takes its genres from the library, without Last.fm tags and without
    // members.
    inputs.lastfmTags = false;
    inputs.showMembers = false;
    return ArtistHeaderModel::build(inputs);
}

// The name isn't used. Without a summary or a thumbnail address there is no picture.
QCoro::Task<std::optional<QImage>> ComposerDetailPanel::lookUpPicture(QString)
{
    if (!wikiSummary() || !wikiSummary()->thumbnailURL)
        co_return std::nullopt;
    const QString thumbnail = *wikiSummary()->thumbnailURL;
    co_return co_await fetchImage(thumbnail);
}

QCoro::Task<std::optional<QImage>> ComposerDetailPanel::fetchImage(QString url)
{
    co_return co_await ArtistAvatarService::downloadPicture(std::move(url));
}
