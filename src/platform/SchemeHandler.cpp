/*
 * Opens a URL only after xdg-mime confirms that some desktop entry is registered for its scheme.
 * open runs that blocking query on workPool() and awaits it as a coroutine, then hands the URL to
 * QDesktopServices. The messages name the application passed in.
 */
#include "platform/SchemeHandler.h"
#include "core/WorkPool.h"

#include "core/ProcessRunner.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QStandardPaths>
#include <QtConcurrent>

#include <QCoroFuture>

using namespace std::chrono_literals;

namespace SchemeHandler {

std::optional<QString> registeredHandler(const QString &scheme)
{
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return std::nullopt;
    QByteArray output;
    // The run is capped at 10 s and 64 KiB of output. The handler is the trimmed standard output,
    // so an empty answer counts as no handler even when xdg-mime succeeded.
    const ProcessRunner::Result result = ProcessRunner::capture(
        xdgMime,
        {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/") + scheme},
        &output, 10s, 64 * 1024);
    const QString handler = QString::fromUtf8(output).trimmed();
    if (!result.succeeded() || handler.isEmpty())
        return std::nullopt;
    return handler;
}

QCoro::Task<Result<void>> open(QUrl url, QString application)
{
    const QString scheme = url.scheme();
    // url and application are taken by value, so they stay valid across this suspension once the
    // caller's arguments are gone.
    const std::optional<QString> handler = co_await QtConcurrent::run(workPool(), &registeredHandler, scheme);
    if (!handler)
        co_return Failure{QCoreApplication::translate("SchemeHandler",
                                                      "%1 is not installed: no application opens %2: links.")
                              .arg(application, scheme)};
    if (!QDesktopServices::openUrl(url))
        co_return Failure{
            QCoreApplication::translate("SchemeHandler", "%1 could not be opened.").arg(application)};
    co_return Result<void>{};
}

} // namespace SchemeHandler
