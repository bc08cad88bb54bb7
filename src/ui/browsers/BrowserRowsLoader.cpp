#include "ui/browsers/BrowserRowsLoader.h"
#include "core/WorkPool.h"

#include <QPointer>
#include <QtConcurrent>

#include <QCoroFuture>

void BrowserRowsLoader::load(qsizetype albumCount, Build build)
{
    const quint64 generation = ++m_generation;
    m_ready = false;
    if (albumCount <= kPoolThreshold) {
        install(build());
        return;
    }
    buildOnPool(std::move(build), generation);
}

QCoro::Task<> BrowserRowsLoader::buildOnPool(Build build, quint64 generation)
{
    QPointer<BrowserRowsLoader> self(this);
    QFuture<Install> building = QtConcurrent::run(workPool(), std::move(build));
    Install rows = co_await building;
    // The view went away, or a newer library replaced this one while its rows were being built.
    if (!self || generation != m_generation)
        co_return;
    install(rows);
}

void BrowserRowsLoader::install(const Install &install)
{
    install();
    m_ready = true;
    Q_EMIT ready();
}
