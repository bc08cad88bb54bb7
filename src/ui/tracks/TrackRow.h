#pragma once

#include "audio/AudioQualityScore.h"
#include "core/Album.h"
#include "core/Track.h"
#include "core/TrackVersions.h"
#include "ui/kit/PopoverToggle.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class DRBadge;
class OneLineLabel;
class QAbstractButton;
class QHBoxLayout;
class SymbolButton;
class TextLabel;
class VersionsPopover;

// One line of an album page's track list: play symbol, number, title over artist, the versions badge, the
// enqueue button, the DR badge, five rating stars and the duration. It never talks to the player: its play
// and enqueue buttons, and the play buttons of its versions, ask the window's queue (QueueRequests), and
// every other action leaves through a callback of its Inputs. A click anywhere on the row calls onTap,
// except on its buttons and stars, which take their own clicks. A row too narrow for all its parts leaves out
// the rating stars, then the enqueue button, so the title keeps a readable width.
//
// The versions badge (shown when versionCount is 1 or more) opens the versions popover: this track and its
// other versions in the library (findOtherVersions), ranked by quality score (rankedVersions), each
// playable, each settable as the preferred version, their album titles opening the album. The DR badge
// (shown for a DR of 1 or more) opens the DR comparison popover when the editions views have installed
// its maker (EditionViews), and is a plain badge otherwise.
//
// What changes while the row is shown (whether it plays, the preferred files, the rating, the DR) is set
// through the setters, so a list updates its rows instead of rebuilding them; an open versions popover
// follows the preferred files.
class TrackRow : public QWidget {
    Q_OBJECT

public:
    // Everything a row is built with. An optional callback is an empty function: its element is absent.
    struct Inputs {
        Track track;
        int index = 0;       // the row's position in its list, from 0
        QString albumArtist; // the artist line is hidden when the track's artist equals it
        bool isCurrentTrack = false;
        qint64 versionCount = 0; // the number on the versions badge; 0 hides the badge
        QList<Album> allAlbums;  // the whole library, searched for other versions
        // The library's title index; used when it indexes allAlbums, otherwise the search walks the library.
        std::shared_ptr<const TrackVersions::TitleIndex> titleIndex;
        QSet<QString> preferredFiles; // the files that are the preferred version of their song
        bool canEnqueue = false;      // shows the enqueue button
        std::function<void()> onTap;
        std::function<void(int)> onSetRating;                // 0 to 5
        std::function<void(const QString &)> onSetPreferred; // optional
        std::function<void(const Album &)> onSelectAlbum;    // optional
    };

    // Another copy of the row's track in the library.
    struct TrackVersion {
        QString id; // the copy's file
        Track track;
        Album album;    // the album that holds it
        QString format; // that album's format
    };

    explicit TrackRow(Inputs inputs, QWidget *parent = nullptr);
    ~TrackRow() override;

    const Inputs &inputs() const { return m_inputs; }

    void setCurrentTrack(bool current);
    void setPreferredFiles(const QSet<QString> &files);
    void setRating(qint64 rating);
    void setDr(std::optional<qint64> dr);
    // The library as it is now: an open versions popover ranks the versions again with its values.
    void setAllAlbums(const QList<Album> &albums);

    // The other copies of the track in the library: same track-title key, another file, and an artist that
    // matches (folded artists equal, one containing the other, or either empty). Sorted by format, then by
    // album title, in code-point order of their canonical forms; equal ones keep library order. With an
    // index of these very albums the candidates are looked up instead of walking the library.
    static QList<TrackVersion> findOtherVersions(const Track &track, const QList<Album> &allAlbums,
                                                 const TrackVersions::TitleIndex *index = nullptr);

    // The track and its versions ranked by quality score, best first (the track first among equals). The
    // track's album is the first of allAlbums that holds its file, else a placeholder with the track's album
    // title and artist and nothing else.
    static QList<AudioQualityScore::RankedVersion>
    rankedVersions(const Track &track, const QList<TrackVersion> &versions, const QList<Album> &allAlbums);

    // The row's number: the track number as tagged, else index + 1.
    static QString numberText(const Track &track, int index);
    // The rating a click on star n (1 to 5) asks for: 0 when the track already has n, else n.
    static int ratingForStar(qint64 rating, int star);

    // The open versions popover's content, or null.
    VersionsPopover *versionsPopover() const;
    bool isDRComparisonShown() const { return m_drComparison.isOpen(); }

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    static int optionalWidth(const QWidget *part);
    void fitOptionalParts();
    void build();
    QWidget *buildTitleColumn();
    QWidget *buildVersionsBadge();
    void buildDRBadge(QHBoxLayout *row);
    void updatePlaySymbol();
    void updateStars();
    void updateDRBadge();
    void toggleVersions();
    void toggleDRComparison();
    VersionsPopover *makeVersions();
    // The DR comparison of the row's track; none while the editions views make none or the DR is not shown.
    QWidget *makeDRComparison() const;

    Inputs m_inputs;
    bool m_pressed = false;

    SymbolButton *m_play = nullptr;
    OneLineLabel *m_title = nullptr;
    QList<SymbolButton *> m_stars;
    QList<QWidget *> m_optional; // the parts a narrow row leaves out, the first left out first
    QWidget *m_drSlot = nullptr; // holds the DR badge, plain or clickable
    DRBadge *m_drBadge = nullptr;
    QAbstractButton *m_versionsBadge = nullptr;
    PopoverToggle<VersionsPopover> m_versions{this};
    PopoverToggle<> m_drComparison{this};
};
