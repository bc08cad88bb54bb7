#pragma once

#include "ui/kit/NewestFirstQueue.h"
#include "ui/kit/PictureState.h"

#include <QCache>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QString>

#include <functional>

// Artist pictures as the lists show them: round, at the pixel size they are drawn, so that drawing one
// is a plain copy. The pictures come from ArtistAvatarService (its file cache, then the web).
//
// At most kMaxLoading look-ups run at once; the newest request is served first, and a view drops the
// requests of rows that scrolled away before their turn. Look-ups start from the event loop, one per
// turn, so the paint that asks for them is never held up. Decoding (in the service) and scaling run on
// the thread pool, so a view never waits for a picture.
//
// Results are kept for the run: scaled pictures by name, size and pixel ratio within a memory budget,
// and the names that have no picture (an empty name never has one and is never looked up). A look-up
// that found nothing because a request failed (no network, a busy service) is not such a miss: its
// rows show the placeholder without asking again while they stay in view, and ask again once a view
// has reported them out of view (prune). Lives on the GUI thread.
class ArtistPictureLoader : public QObject {
    Q_OBJECT

public:
    static constexpr int kMaxLoading = 4;

    using State = PictureState; // Unknown until `loaded`
    struct Picture {
        State state = State::Unknown;
        QPixmap pixmap; // set when Loaded
    };

    // The loader the views share, created on first use and owned by the application object.
    static ArtistPictureLoader &shared();

    explicit ArtistPictureLoader(QObject *parent = nullptr);

    // What is known of the name's picture right now at `pixelSize` (device pixels a side), without
    // waiting.
    Picture picture(const QString &name, int pixelSize, qreal devicePixelRatio) const;
    // Asks for the name's picture at that size; `loaded` follows once the look-up has ended, also when
    // it found nothing. Repeated requests are served once. `owner` (the asking view) is what prune()
    // goes by.
    void request(const QString &name, int pixelSize, qreal devicePixelRatio, const QObject *owner);
    // Drops the owner's waiting requests whose name `wanted` turns down; look-ups already running finish.
    // Failed look-ups of names `wanted` turns down are forgotten, so those rows ask again when shown again.
    void prune(const QObject *owner, const std::function<bool(const QString &name)> &wanted);

    int loadingCount() const { return m_loading; }
    int waitingCount() const { return int(m_waiting.size()); }
    // The names waiting for their turn, next first.
    QStringList waitingNames() const;

Q_SIGNALS:
    void loaded(const QString &name);

private:
    struct Request {
        QString name;
        int pixelSize = 0;
        qreal devicePixelRatio = 1;
        const QObject *owner = nullptr;
    };

    static QString key(const QString &name, int pixelSize, qreal devicePixelRatio);
    void dispatch();
    void start(Request request);
    void finish(const QString &name, const QString &key, const QImage &image, bool missKnown);

    NewestFirstQueue<Request> m_waiting;
    QSet<QString> m_running; // keys of the look-ups under way
    int m_loading = 0;
    bool m_dispatchPosted = false;
    QCache<QString, QPixmap> m_pictures; // by key(), cost in KiB
    QSet<QString> m_missing;             // names
    QSet<QString> m_failed;              // names whose look-up a failed request cut short
};
