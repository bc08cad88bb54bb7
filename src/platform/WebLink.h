#pragma once

#include <QUrl>

// Opening a web page in the user's browser. Only http and https addresses are handed to the desktop;
// any other scheme (file:, a custom handler, javascript:) is refused, so a link shown in a view can
// never start a program or open a local file.
namespace WebLink {

// Whether the desktop was asked to open `url`: false for a URL that is not a valid http(s) address or
// when the desktop could not open it.
bool open(const QUrl &url);

} // namespace WebLink
