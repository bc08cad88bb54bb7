/*
 * Finds the QueueRequests object for a view by walking up the view's parents, then emits one of
 * that object's signals. Each static entry point is a thin wrapper over ask that names the signal
 * to emit.
 */
#include "ui/kit/QueueRequests.h"

#include <QWidget>

QueueRequests::QueueRequests(QWidget *host) : QObject(host) {}

QueueRequests *QueueRequests::of(const QWidget *view)
{
    for (const QWidget *widget = view; widget; widget = widget->parentWidget()) {
        // Only direct children are searched at each level, so the object nearest the view wins and
        // one under a sibling branch is never found.
        if (auto *requests = widget->findChild<QueueRequests *>(QString(), Qt::FindDirectChildrenOnly))
            return requests;
    }
    return nullptr;
}

namespace {

// Sends `request` with `value` through the QueueRequests that answers for `view`, if any.
template <typename Value>
void ask(const QWidget *view, void (QueueRequests::*request)(const Value &), const Value &value)
{
    // With no object found, the request is dropped and nothing is emitted.
    if (QueueRequests *requests = QueueRequests::of(view))
        Q_EMIT(requests->*request)(value);
}

} // namespace

void QueueRequests::enqueueFile(const QWidget *view, const QString &file)
{
    ask(view, &QueueRequests::fileRequested, file);
}

void QueueRequests::enqueueFiles(const QWidget *view, const QStringList &files)
{
    ask(view, &QueueRequests::filesRequested, files);
}

void QueueRequests::playFile(const QWidget *view, const QString &file)
{
    ask(view, &QueueRequests::playFileRequested, file);
}

void QueueRequests::enqueueAlbum(const QWidget *view, const Album &album)
{
    ask(view, &QueueRequests::albumRequested, album);
}

void QueueRequests::playAlbum(const QWidget *view, const Album &album)
{
    ask(view, &QueueRequests::albumPlayRequested, album);
}

void QueueRequests::startRadio(const QWidget *view, const Album &album)
{
    ask(view, &QueueRequests::radioRequested, album);
}
