#pragma once

#include "core/Album.h"
#include "core/RequestOrigin.h"
#include "player/EditionComparison.h"
#include "services/DiscogsRelease.h"
#include "services/LoudnessWarEntry.h"
#include "services/MBRelease.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>

class DRBadge;
class EditionRow;
class LoudnessWarSection;
class QTimer;
class QVBoxLayout;

// The page on which every local edition of one album is compared: a back button, "Compare editions",
// the album's artist and title with its DR, the editions under "My versions" (EditionRow, best first),
// and the DR database's entries under "Loudness War DB".
//
// It never talks to MPD or the player state: its rows' plays go to the queue through the window's
// QueueRequests, DR-scan requests and label picks leave through its inputs' callbacks. The owner keeps
// the album list current (setAllAlbums), so the rows pick up the DR values the owner records.
//
// The rows are made after the page, a few milliseconds' worth on each turn of the event loop (best first),
// so that the page paints and the window answers while they come: a row takes about as long to make as
// the rest of the page. What changes meanwhile reaches the rows made and those still to come alike.
//
// Each time it is shown it starts afresh (empty page state) and scans the editions' DR one after another
// (scanAllDR). Hiding or destroying it stops the scan after the measurement in progress: nothing more is
// measured, written or asked of the owner for that showing.
class EditionComparisonView : public QWidget {
    Q_OBJECT

public:
    // The most time given to making rows on one turn of the event loop, in milliseconds.
    static constexpr int kRowSliceMs = 4;

    // What the page is built with. An optional callback is an empty function.
    struct Inputs {
        Album album; // the album page's album
        QList<Album> allAlbums;
        std::function<void()> onBack;
        // Optional: asked, and awaited, after the scan has measured an edition; the index is the edition's
        // position in the album list at the moment of the call.
        std::function<QCoro::Task<>(int albumIndex)> onScanDR;
        std::function<void(const QString &)> onSelectLabel; // optional
        // Optional: the ids of the albums that share the album's edition key, when the owner has found
        // them (off the GUI thread). The page then picks its editions by id rather than computing every
        // album's key, which in a large library takes longer than a frame.
        std::optional<QSet<QString>> editionIds;
    };

    explicit EditionComparisonView(Inputs inputs, QWidget *parent = nullptr);
    ~EditionComparisonView() override;

    const Inputs &inputs() const { return m_inputs; }
    // A new album list (the library reloaded, DR values recorded): the editions and rows follow it.
    void setAllAlbums(const QList<Album> &albums);
    // The album list once more with new analysis values in albums[index] (same id, texts and files): the
    // editions keep their places, so only a change to one of them is ranked again. Any other change is
    // taken as setAllAlbums does.
    void setAlbumValuesAt(const QList<Album> &albums, qsizetype index);
    // The ids of the album's editions, found again by the owner after the album list changed.
    void setEditionIds(const QSet<QString> &ids);

    // The album's editions, ranked; computed when the page is made and when the album list changes.
    const QList<EditionComparison::Edition> &myEditions() const { return m_editions; }
    // The DR the header shows beside the title: the displayed DR of the library's copy of the album (the
    // page's album when the library has none); the badge shows only at 1 or more.
    std::optional<int> headerDR() const;

    // Page state: the DR database's entries and whether they are being fetched, the releases found for
    // each edition and each edition's DR found by the scan, keyed by album id.
    const QList<LoudnessWarEntry> &loudnessWarEntries() const { return m_loudnessWarEntries; }
    bool loudnessWarLoading() const { return m_loudnessWarLoading; }
    const QHash<QString, MBRelease> &releaseInfo() const { return m_releaseInfo; }
    const QHash<QString, DiscogsRelease> &discogsInfo() const { return m_discogsInfo; }
    const QHash<QString, int> &computedDR() const { return m_computedDR; }
    void setReleaseInfo(const QString &albumId, const MBRelease &release);
    void setDiscogsInfo(const QString &albumId, const DiscogsRelease &release);

    QList<EditionRow *> rows() const { return m_rows; }
    // Whether every edition has its row (the rows come after the page is made; rowsRebuilt tells of each).
    bool rowsPlaced() const { return m_rowCap == kEveryRow; }
    // The DR database's section, below its heading.
    LoudnessWarSection *loudnessWarSection() const { return m_loudnessWarSection; }
    // The DR the DR database's entries are compared with: the page album's avgDR, 0 without one.
    int loudnessWarReferenceDR() const;

    // How the scan measures an edition's files; measureEdition's own (the program's measurements) unless set
    // (tests).
    void setAnalyser(EditionComparison::Analyse analyse) { m_analyse = std::move(analyse); }

    // A section heading: the text in headline style, padded as the page's sections are.
    static QWidget *sectionTitle(const QString &text, QWidget *parent = nullptr);

    // Measures the DR of every edition in turn, as its showing's scan. Returns when all are done or the
    // page has been left.
    QCoro::Task<> scanAllDR();
    // Looks up every edition's MusicBrainz and Discogs releases in turn (EditionReleaseLoader), as its
    // showing's release look-up, writing releaseInfo and discogsInfo as they are found. Returns when all
    // are done or, before its next request, once the page has been left.
    QCoro::Task<> loadReleaseInfo();

    // Looks the page album up in the DR database, as its showing's look-up (started each time the page is
    // shown): shows the entries the site lists for the album's artist and title, then completes each with
    // its label, catalogue number and country (a few pages at a time) as the site answers. Returns when
    // every detail has come or the page has been left; an answer for an earlier showing is dropped.
    QCoro::Task<> loadLoudnessWar();

Q_SIGNALS:
    void rowsRebuilt();
    void computedDRChanged();
    void scanFinished();
    // The DR database's entries or their loading flag changed (the list, or one entry completed).
    void loudnessWarChanged();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *buildContent();
    QWidget *buildBackButton(QWidget *parent);
    QWidget *buildTitleLine(QWidget *parent);
    void recomputeEditions();
    void rankEditions();
    void addRowSlice();
    // How many of the ranked editions have rows: a growing number while the rows are made, then all.
    qsizetype rowsWanted() const { return std::min(m_rowCap, m_editions.size()); }
    void rebuildRows();
    // Brings the rows up to date with m_editions: only the rows of editions whose values or rank changed,
    // or whose id is in `touched`, are made again; the others keep their rows.
    void updateRows(const QSet<QString> &touched = {});
    // Puts `rows` in the column in that order, between dividers; the rows it held that are not among them
    // are deleted.
    void placeRows(const QList<EditionRow *> &rows);
    EditionRow *makeRow(const EditionComparison::Edition &edition, const QString &bestId, QWidget *parent);
    void updateHeaderDR();
    void resetPageState();
    void setComputedDR(const QString &albumId, int dr);
    qsizetype indexInAllAlbums(const QString &albumId) const;
    // The DR the row of that edition shows; none when it has no row.
    std::optional<int> shownDR(const QString &albumId) const;
    void setLoudnessWar(bool loading, const QList<LoudnessWarEntry> &entries);
    void completeLoudnessWarEntry(qsizetype index, const LoudnessWarEntry &detailed);

    Inputs m_inputs;
    EditionComparison::Analyse m_analyse;
    QList<EditionComparison::Edition> m_editions;
    QList<qsizetype> m_editionPlaces; // of m_editions' albums in allAlbums, ascending
    qsizetype m_pageAlbumPlace = -1;  // of the page's album in allAlbums, or -1

    QList<LoudnessWarEntry> m_loudnessWarEntries;
    bool m_loudnessWarLoading = false;
    QHash<QString, MBRelease> m_releaseInfo;
    QHash<QString, DiscogsRelease> m_discogsInfo;
    QHash<QString, int> m_computedDR;

    quint64 m_showing = 0;  // renewed when the page is shown and when it is hidden
    RequestHold m_requests; // of the web requests of this showing, renewed with it
    bool m_shown = false;

    static constexpr qsizetype kEveryRow = std::numeric_limits<qsizetype>::max();
    qsizetype m_rowCap = 0; // editions beyond this many have no row yet
    QTimer *m_nextRowSlice = nullptr;
    QVBoxLayout *m_rowsColumn = nullptr;
    QList<EditionRow *> m_rows;
    QList<QWidget *> m_rowWidgets; // rows and the dividers between them
    DRBadge *m_headerBadge = nullptr;
    LoudnessWarSection *m_loudnessWarSection = nullptr;
};
