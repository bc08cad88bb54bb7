#pragma once

#include "core/Album.h"
#include "ui/kit/NewestFirstQueue.h"
#include "ui/kit/PictureState.h"

#include <QCache>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QThread;

// Album covers as the album views show them: square, cropped to fill, at the pixel size they are drawn,
// with rounded corners cut out (kTileCornerRadius, the album tile's, unless asked otherwise, at the device
// pixel ratio), so that drawing one is a plain copy.
//
// The look-up (cache, folder, web), the decoding, the scaling and the rounding run on worker threads,
// at most kMaxLoading at once, so a view never waits for a cover; the newest request is served first,
// and a view drops the requests of albums that scrolled away before they start. Folders are searched
// and covers decoded on a pool of the loader's own, so a scroll's burst of look-ups never queues the
// program's other background work behind it (nor, like all our work, Qt's global pool, whose threads
// the GUI thread's painting waits for; the scaling and rounding, RoundedSquare, keep off it too). The
// workers and that pool run at a lowered priority (BackgroundPriority), so that the GUI thread, and the
// pool threads its painting waits for, take a core before them. Finished covers are taken in on the GUI
// thread a few per event-loop turn (kAppliedPerTurn), so that a burst of answers never makes one long
// frame; the newest answers first, since they belong to what is on screen now, while older ones may be
// for albums that scrolled away.
//
// Results are kept for the run: scaled covers by album id, size and pixel ratio, within a memory
// budget, and the albums whose look-up found nothing (forgotten when the metadata caches are purged).
// A view whose covers are not worth keeping once it is gone (one that shows other albums each time it is
// made) gives them back: a cover stays held by every view that asked for it until that view releases it
// or is destroyed, and a cover that only released views held is let go, then dropped once the view that
// comes next has asked for what it shows (dropLetGo), so that covers shown again are never missing in
// between.
// The budgets of the scaled covers and of the full-size ones behind them (CoverCache) follow what the
// screens can show (fitBudgetsToScreens), again whenever a screen comes, goes or changes, so that long
// browsing of a large library holds no more covers than a few screenfuls.
// Lives on the GUI thread.
class AlbumCoverLoader : public QObject {
    Q_OBJECT

public:
    static constexpr int kMaxLoading = 4;
    static constexpr int kAppliedPerTurn = 2;
    // The corner radius covers are cut to unless asked otherwise: the album tile's.
    static constexpr int kTileCornerRadius = 8;

    using State = PictureState; // Unknown until `loaded`
    struct Cover {
        State state = State::Unknown;
        QPixmap pixmap; // set when Loaded
        // Loaded from a picture without transparency: every pixel inside the rounded corners is opaque.
        bool opaque = false;
    };

    // The loader the album views share, created on first use and owned by the application object.
    static AlbumCoverLoader &shared();
    // That loader if it has been made and not destroyed yet, for those that only give back.
    static AlbumCoverLoader *sharedIfMade();

    explicit AlbumCoverLoader(QObject *parent = nullptr);
    ~AlbumCoverLoader() override;

    // What is known of the album's cover right now at `pixelSize` (device pixels a side) for a device
    // of that pixel ratio, without waiting: a cover loaded before, or what the cover cache records.
    // Never touches the disk.
    Cover cover(const Album &album, int pixelSize, qreal devicePixelRatio,
                int cornerRadius = kTileCornerRadius) const;

    // Asks for the album's cover at that size; `loaded` follows once the look-up has ended, also when
    // it found nothing. Repeated requests are served once; an album already answered is not asked again.
    // `owner` (the asking view) is what prune() and cancel() go by.
    void request(const Album &album, int pixelSize, qreal devicePixelRatio, const QObject *owner,
                 int cornerRadius = kTileCornerRadius);
    // Drops the owner's waiting requests whose album `wanted` turns down; look-ups already running finish.
    void prune(const QObject *owner, const std::function<bool(const QString &albumId)> &wanted);
    // Drops the owner's waiting requests for the album.
    void cancel(const QObject *owner, const QString &albumId);
    // The owner is done with the covers it asked for: its waiting requests are dropped, and the covers no
    // other owner holds are let go, kept until dropLetGo() unless asked for again before. An owner destroyed
    // without releasing leaves its covers cached as they are (within the budget).
    void release(const QObject *owner);
    // Drops the covers let go and not asked for since; those still being looked up follow when they arrive.
    void dropLetGo();

    int loadingCount() const { return m_loading; }
    // Look-ups waiting for a worker, and finished ones not taken in yet.
    int waitingCount() const { return int(m_waiting.size() + m_finished.size()); }
    // Scaled covers held in memory.
    int cachedCount() const { return int(m_covers.count()); }
    // The bytes of their pixels, counted as the budget counts them.
    qsizetype cachedBytes() const { return m_covers.totalCost() * 1024; }

    // The bytes of the pixels of every screen at their device pixel ratios, 32-bit colour; none without a
    // screen.
    static std::optional<qsizetype> screenBytes();
    // The scaled covers may hold kScaledScreenfuls screens' pixels (what is on screen and a scroll either
    // way), the full-size pictures kFullSizeScreenfuls (a few covers at their own size to scale from), each
    // at least its floor. Without a screen the budgets stay as they are.
    static constexpr int kScaledScreenfuls = 3;
    static constexpr int kFullSizeScreenfuls = 2;
    static constexpr qsizetype kScaledFloorBytes = qsizetype(16) * 1024 * 1024;
    static constexpr qsizetype kFullSizeFloorBytes = qsizetype(32) * 1024 * 1024;
    void fitBudgetsToScreens();
    qsizetype budgetBytes() const { return m_covers.maxCost() * 1024; }

Q_SIGNALS:
    void loaded(const QString &albumId);

private:
    struct Request {
        std::shared_ptr<const Album> album; // shared, so that reordering the queue moves no album
        int pixelSize = 0;
        qreal devicePixelRatio = 1;
        const QObject *owner = nullptr;
        int cornerRadius = kTileCornerRadius;
    };
    struct Worker {
        QThread *thread = nullptr;
        QObject *context = nullptr; // lives on `thread`; look-ups start there
        bool busy = false;
    };

    // One scaled cover: the album and how it is drawn. Built at every paint of a tile, so it keeps to
    // values and a shared copy of the id.
    struct Key {
        QString albumId;
        int pixelSize = 0;
        qreal devicePixelRatio = 1;
        int cornerRadius = kTileCornerRadius;

        bool operator==(const Key &) const = default;
        friend size_t qHash(const Key &key, size_t seed = 0)
        {
            return qHashMulti(seed, key.albumId, key.pixelSize, key.devicePixelRatio, key.cornerRadius);
        }
    };
    void dispatch();
    void start(Worker &worker, Request request);
    struct Finished {
        int worker = 0;
        QString albumId;
        Key key;
        QImage image; // null: no cover
        bool opaque = false;
    };
    void finish(Finished finished);
    void applyFinished();
    // Records `owner` as holding the cover, until it releases it or is destroyed.
    void hold(const QObject *owner, const Key &key);
    // Forgets the owner's holds; with `letGo`, the covers no one else holds are let go.
    void forgetHolds(const QObject *owner, bool letGo);

    QList<Worker> m_workers;
    NewestFirstQueue<Request> m_waiting;
    QSet<Key> m_running; // the look-ups on the workers
    int m_loading = 0;
    QCache<Key, Cover> m_covers; // the loaded ones, cost in KiB
    QSet<QString> m_missing;     // album ids
    QList<Finished> m_finished;  // oldest first, not taken in yet; taken newest first
    // Who holds which covers (asked for, being looked up or loaded), and how many owners hold each.
    QHash<const QObject *, QSet<Key>> m_holds;
    QHash<Key, int> m_holders;
    QSet<Key> m_letGo;         // held by no one since an owner released them; loaded or being looked up
    QSet<Key> m_dropOnArrival; // let go and passed over by dropLetGo() while being looked up
    QTimer m_applyTimer;
    QThreadPool m_searchPool;
};
