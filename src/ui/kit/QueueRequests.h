#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QWidget;

// Where a view's "Add to queue" goes: the window that shows the view. The window's root makes one as
// its child and sends its requests to the queue; a view anywhere below it (in a popover too) calls
// QueueRequests::enqueueFile(this, …) or enqueueFiles(this, …), and the nearest one up its chain of
// parents takes the request. A view with none above it asks nothing.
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

Q_SIGNALS:
    void fileRequested(const QString &file);
    void filesRequested(const QStringList &files);
};
