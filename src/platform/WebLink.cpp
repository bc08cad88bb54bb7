/*
 * Checks a URL's validity, host and scheme before handing it to QDesktopServices; the scheme is
 * compared in lower case.
 */
#include "platform/WebLink.h"

#include <QDesktopServices>

namespace WebLink {

bool open(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    return QDesktopServices::openUrl(url);
}

} // namespace WebLink
