#include "ui/kit/QueueRequests.h"

#include <QWidget>

QueueRequests::QueueRequests(QWidget *host) : QObject(host) {}

QueueRequests *QueueRequests::of(const QWidget *view)
{
    for (const QWidget *widget = view; widget; widget = widget->parentWidget()) {
        if (auto *requests = widget->findChild<QueueRequests *>(QString(), Qt::FindDirectChildrenOnly))
            return requests;
    }
    return nullptr;
}

void QueueRequests::enqueueFile(const QWidget *view, const QString &file)
{
    if (QueueRequests *requests = of(view))
        Q_EMIT requests->fileRequested(file);
}

void QueueRequests::enqueueFiles(const QWidget *view, const QStringList &files)
{
    if (QueueRequests *requests = of(view))
        Q_EMIT requests->filesRequested(files);
}
