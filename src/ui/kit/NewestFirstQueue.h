#pragma once

#include <QList>

#include <utility>

class QObject;

// The requests of a picture loader that wait for their turn, newest first: what a view asks for last is
// what it shows now, while older requests may be for rows that scrolled away. A request asked again moves
// to the front and to the view that asked last; a view drops its own waiting requests it no longer wants.
// `Request` is a value with a `const QObject *owner`, the view that asked.
template <typename Request> class NewestFirstQueue {
public:
    // Puts `request` first, or moves the waiting one that `same` picks to the front and hands it to
    // `request`'s owner. Returns whether the request was new.
    template <typename Same> bool push(Request request, Same same)
    {
        for (qsizetype i = 0; i < m_waiting.size(); ++i) {
            if (same(m_waiting.at(i))) {
                m_waiting[i].owner = request.owner;
                m_waiting.move(i, 0);
                return false;
            }
        }
        m_waiting.prepend(std::move(request));
        return true;
    }

    // Drops the waiting requests of `owner` that `unwanted` picks.
    template <typename Unwanted> void drop(const QObject *owner, Unwanted unwanted)
    {
        m_waiting.removeIf(
            [&](const Request &request) { return request.owner == owner && unwanted(request); });
    }

    Request takeNext() { return m_waiting.takeFirst(); }
    bool isEmpty() const { return m_waiting.isEmpty(); }
    qsizetype size() const { return m_waiting.size(); }
    // Next first.
    const QList<Request> &requests() const { return m_waiting; }

private:
    QList<Request> m_waiting;
};
