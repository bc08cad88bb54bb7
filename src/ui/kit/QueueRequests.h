#pragma once

#include "core/Album.h"

#include <QObject>
#include <QString>
#include <QStringList>

class QWidget;

// Where a view's queue actions go: the window that shows the view. The window's root makes one as its
// child and hands its requests to the queue (and the radio); a view anywhere below it calls one of the
// static functions with itself, QueueRequests::playFile(this, …), and the nearest one up its chain of
// parents takes the request. A view with none above it asks nothing; a popover is a window of its own,
// outside the chain, so the view that opens one asks on its behalf. Every page's "Play", "Add to queue",
// "Play album" and "Generate playlist" go this one way.
class QueueRequests : public QObject {
    Q_OBJECT

public:
    // Made as the child of `host`, which answers for the views below it.
    explicit QueueRequests(QWidget *host);

    // The one that answers for `view`: of the view itself or of its nearest parent that has one.
    static QueueRequests *of(const QWidget *view);

    // One song, appended at the end of the queue.
    static void enqueueFile(const QWidget *view, const QString &file);
    // Several songs, appended in order.
    static void enqueueFiles(const QWidget *view, const QStringList &files);
    // One song, appended and played at once; the rest of the queue stays.
    static void playFile(const QWidget *view, const QString &file);
    // A whole album (its folder when it has one, else its songs) appended at the end of the queue.
    static void enqueueAlbum(const QWidget *view, const Album &album);
    // A whole album in place of the queue, played from its first song.
    static void playAlbum(const QWidget *view, const Album &album);
    // A playlist generated from the album, in place of the queue.
    static void startRadio(const QWidget *view, const Album &album);

Q_SIGNALS:
    void fileRequested(const QString &file);
    void filesRequested(const QStringList &files);
    void playFileRequested(const QString &file);
    void albumRequested(const Album &album);
    void albumPlayRequested(const Album &album);
    void radioRequested(const Album &album);
};
