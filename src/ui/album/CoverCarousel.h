#pragma once

#include "core/Result.h"
#include "services/ArtworkServer.h"

#include <QCache>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <QWidget>

#include <QCoroTask>

class AlbumActionRow;
class AlbumMaintenance;
class AlbumPageState;
class CoverSlotView;
class Popover;
class SymbolButton;
class TextLabel;

// The album page's cover carousel, in the header's cover column: the album's pictures one at a time over
// the page state (coverImages, coverIndex, artworkPaths, showCoverZoom), which it reads and writes.
//
// A column, 6 px apart: the picture area (CoverSlotView: the placeholder with "Retry" when there is no
// slot, a spinner while the shown slot has no picture yet, else the picture), and, with two slots or more,
// the navigation row: "chevron.left", "<i>/<n>", "chevron.right", the arrows at 0.3 opacity at the ends
// (never disabled: there they change nothing).
//
// "next", "previous" and a drag of more than 30 px to the left move one slot and ask for it to be loaded
// (loadRequested); a drag of more than 30 px to the right moves back without a load. A click on the picture
// opens the zoom popover (the picture within 600 x 600 px and the file name of the slot); "Retry" runs the
// maintenance's cover retry.
//
// The identification row hands the slot's file to the pressing scanner: "Identify pressing" through the
// artwork server's identify URL with the album folder (library path, "/", folder, links resolved),
// "Scan OBI" through its scan URL, each opened with the desktop's handler of "velmora:" links. A slot
// without a file (a cover found elsewhere) offers neither. Failures show in the launcher's failure line
// (the header's action row), which also names the album folder.
//
// Pictures are drawn from copies scaled on the thread pool to the size they are shown (at the screen's
// pixel ratio), so a large scan never scales on the GUI thread; a copy that arrives for a picture no
// longer shown is kept for when it comes back.
class CoverCarousel : public QWidget {
    Q_OBJECT

public:
    static constexpr int kZoomSide = 600;
    static constexpr int kSwipeDistance = 30;

    CoverCarousel(AlbumPageState *state, AlbumMaintenance *maintenance, AlbumActionRow *launcher,
                  QWidget *parent = nullptr);
    ~CoverCarousel() override;

    // The size slots are best decoded at: the zoom's, the largest they are shown at, in device pixels.
    QSize pictureSize() const;

    // The server the identification row hands pictures to; ArtworkServer::shared() unless set (tests).
    void setArtworkServer(ArtworkServer *server) { m_server = server; }

    void showNext();
    void showPrevious();
    // The end of a horizontal drag over the picture area, by its translation.
    void endDrag(QPointF translation);
    void identifyPressing();
    void scanObi();

    CoverSlotView *slotView() const { return m_slotView; }
    QWidget *navigationRow() const { return m_navigation; }
    SymbolButton *previousButton() const { return m_previous; }
    SymbolButton *nextButton() const { return m_next; }
    TextLabel *positionLabel() const { return m_position; }
    // The arrows' opacity: 0.3 at the ends, 1 otherwise.
    static qreal opacityOf(const QWidget *button);
    Popover *zoom() const { return m_zoom; }
    // The file name the zoom shows under the picture: the shown slot's (empty for a slot without a file).
    QString zoomCaption() const;

Q_SIGNALS:
    // Navigation asks for slot `index` to be loaded.
    void loadRequested(int index);

private:
    void refresh();
    void updateNavigation(int count, int index);
    void step(int delta, bool load);
    QString shownPath() const;
    std::optional<QImage> shownImage() const;
    QCoro::Task<> scaleForShow(QImage image);
    QCoro::Task<> openZoom();
    void updateZoom();
    void handOff(const Result<QUrl> &url);
    QCoro::Task<> openLink(QUrl url);
    void showLaunchFailure(const QString &message);
    qreal pixelRatio() const;

    AlbumPageState *m_state;
    AlbumMaintenance *m_maintenance;
    AlbumActionRow *m_launcher;
    QPointer<ArtworkServer> m_server;
    CoverSlotView *m_slotView;
    QWidget *m_navigation;
    SymbolButton *m_previous;
    SymbolButton *m_next;
    TextLabel *m_position;
    QPointer<Popover> m_zoom;
    bool m_zoomOpening = false;
    QCache<qint64, QPixmap> m_prepared; // by the source picture's cacheKey(), cost in KiB
    QSet<qint64> m_preparing;
};
