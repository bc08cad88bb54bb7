#pragma once

#include <QObject>

#include <QCoroTask>

#include <functional>

// Builds the rows of a browser list from the library: at once for a small library, on the thread pool
// for a large one, so that the GUI thread is never held while a big library is grouped. A newer load
// replaces one still building, whose rows are then dropped; rows built for a view that is gone are
// dropped too.
//
// A load is given as a function that builds the rows (on any thread) and answers a function that puts
// them in place (called on the GUI thread).
class BrowserRowsLoader : public QObject {
    Q_OBJECT

public:
    using Install = std::function<void()>;
    using Build = std::function<Install()>;

    // Libraries of more albums than this build their rows off the GUI thread.
    static constexpr qsizetype kPoolThreshold = 2000;

    using QObject::QObject;

    void load(qsizetype albumCount, Build build);
    // Whether the rows of the last load are in place.
    bool isReady() const { return m_ready; }

Q_SIGNALS:
    // The rows of the last load are in place.
    void ready();

private:
    QCoro::Task<> buildOnPool(Build build, quint64 generation);
    void install(const Install &install);

    quint64 m_generation = 0;
    bool m_ready = false;
};
