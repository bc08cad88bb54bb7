#pragma once

#include "core/LibraryRows.h"
#include "core/TrackSelection.h"
#include "ui/browsers/LibraryFigures.h"
#include "ui/browsers/ProfilePage.h"

#include <functional>

class CompositionList;
class QVBoxLayout;
class TextLabel;

// The page of one composer, shown by the composer list in its own place: a top bar with the way back
// ("Composers"), then, scrolling, the header (picture or the note placeholder, 140 x 140 px; name,
// MusicBrainz chips, the genres of the composer's tracks, Last.fm figures, links), the loading row until
// the look-ups are done and the information sections after (no members), "In your library" (Tracks,
// Albums, Total duration, Performers; worked out on the thread pool for a composer of many tracks), and
// "Compositions (<n> tracks)" over the track rows.
//
// It looks the composer up as the artist page does (ProfilePage) and takes the picture from the Wikipedia
// summary's thumbnail, downloaded each time. The play button of a track plays it (CompositionList).
// setTracks() and setComposer() show the composer's tracks of a new library.
class ComposerDetailPanel : public ProfilePage {
    Q_OBJECT

public:
    static constexpr int kPictureSide = 140;
    // The figures of more tracks than this are worked out on the thread pool.
    static constexpr qsizetype kPoolThreshold = 1000;

    ComposerDetailPanel(const ComposerInfo &composer, TrackSelection tracks, std::function<void()> onBack,
                        QWidget *parent = nullptr);

    const ComposerInfo &composer() const { return m_composer; }
    const TrackSelection &tracks() const { return m_tracks; }
    void setTracks(TrackSelection tracks);
    // A new value of the same composer with their tracks (after a database update): the library's genres
    // in the header follow as well; the look-ups, the picture and the scroll position stay.
    void setComposer(const ComposerInfo &composer, TrackSelection tracks);

    const QImage &composerImage() const { return picture(); }
    ArtistHeaderModel headerModel() const override;

    CompositionList *compositions() const { return m_compositions; }

    // The picture at a thumbnail address: one download with the artist pictures' User-Agent and bounds;
    // none for an address that is not http or https, for any answer but 200 and for a body that is no
    // image. Never fails.
    static QCoro::Task<std::optional<QImage>> fetchImage(QString url);

Q_SIGNALS:
    // "In your library" shows the figures of the current tracks.
    void statsShown();

protected:
    QCoro::Task<std::optional<QImage>> lookUpPicture(QString name) override;

private:
    void addLibraryParts();
    void showStats();
    QCoro::Task<> computeStats(TrackSelection tracks, quint64 generation);
    void fillStats(const LibraryFigures::TrackFigures &figures);

    ComposerInfo m_composer;
    TrackSelection m_tracks;
    quint64 m_statsGeneration = 0; // a newer set of tracks makes the figures of older ones void

    QVBoxLayout *m_statsSlot = nullptr;
    TextLabel *m_heading = nullptr;
    CompositionList *m_compositions = nullptr;
};
