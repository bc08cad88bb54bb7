#pragma once

#include "support/HttpFixture.h"
#include "support/TestImages.h"

#include <QByteArray>
#include <QColor>

namespace test {

// Serves, on a server that stands in for Wikipedia at "<base>/{lang}", the band picture of the test library:
// the summary of "Aurora Fields" with an 80×80 thumbnail of `colour`, and no search hits in English or
// Spanish for anyone else.
inline void serveBandPicture(HttpFixture &web, const QColor &colour)
{
    web.serveJson("/en/api/rest_v1/page/summary/Aurora_Fields",
                  "{\"type\":\"standard\",\"title\":\"Aurora Fields\",\"extract\":\"A band.\","
                  "\"thumbnail\":{\"source\":\"" +
                      web.baseUrl().toLatin1() + "/aurora.png\"}}");
    web.serve("/aurora.png",
              HttpFixture::Reply(200, pngBytes(colour, {80, 80}), {{"Content-Type", "image/png"}}));
    for (const char *language : {"en", "es"})
        web.serveJson(QByteArray("/") + language + "/w/api.php", "{\"query\":{\"search\":[]}}");
}

} // namespace test
