/*
 * Reads MPD's outputs on a connection of its own per command and applies only the newest load's
 * answer; a toggle sends its command and then loads again, so the list shows what MPD reports.
 */
#include "player/MpdOutputList.h"

#include <QPointer>

MpdOutputList::MpdOutputList(QObject *parent) : QObject(parent) {}

QCoro::Task<> MpdOutputList::load()
{
    QPointer<MpdOutputList> self(this);
    // The number is taken before the await so that a load finishing after a later one knows it is
    // stale: loads 1 and 2 start, 2 answers first, then 1 sees m_newestLoad is 2 and changes
    // nothing, yet still emits loadFinished.
    const int number = ++m_newestLoad;
    const QString command = QStringLiteral("outputs");
    const MPDClient mpd = MPDClient::fromSettings();
    const MPDClient::Reply reply = co_await mpd.send(command);
    if (!self)
        co_return;
    if (number == self->m_newestLoad) {
        if (reply.failure) {
            self->m_loadError = QStringLiteral("Cannot connect to MPD: ") + reply.failure->message;
        } else {
            self->m_outputs = MPDClient::parseOutputs(reply.lines);
            self->m_loadError.reset();
        }
        self->m_loading = false;
        Q_EMIT self->changed();
    }
    Q_EMIT self->loadFinished();
}

QCoro::Task<> MpdOutputList::toggle(qint64 id)
{
    QPointer<MpdOutputList> self(this);
    const QString command = QStringLiteral("toggleoutput ") + QString::number(id);
    // Whatever MPD answers, the load shows the state it now reports.
    const MPDClient mpd = MPDClient::fromSettings();
    co_await mpd.send(command);
    if (!self)
        co_return;
    co_await self->load();
    if (self)
        Q_EMIT self->toggleFinished();
}
