#pragma once

#include "core/Result.h"

#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <optional>

// Opening a link of another application's own scheme ("velmora:" for the pressing scanner) with the
// application the desktop has registered for it. The desktop's opener starts whatever handler there
// is and cannot report a missing one, so the handler is looked up first (xdg-mime, in the user's and
// the system's mimeapps lists and desktop entries).
namespace SchemeHandler {

// The desktop entry registered for "x-scheme-handler/<scheme>" ("velmora.desktop"); none when there
// is none or xdg-mime is not installed. Runs xdg-mime; blocks for a moment, so keep it off the GUI
// thread.
std::optional<QString> registeredHandler(const QString &scheme);

// Opens `url` with its scheme's handler. Fails with a message naming `application` when no handler is
// registered or the desktop could not open the link. Looks the handler up on the thread pool.
QCoro::Task<Result<void>> open(QUrl url, QString application);

} // namespace SchemeHandler
