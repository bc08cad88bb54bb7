#pragma once

#include "services/Endpoints.h"
#include "services/WebClient.h"
#include "support/HttpFixture.h"

#include <chrono>
#include <initializer_list>
#include <memory>

namespace test {

// The stand-in web server of one test function: a test program opens it in init() and closes it in
// cleanup(), so every test starts with no routes and no recorded requests.

// A fresh server with the given services' addresses pointing at it. Wikipedia's address is a template of
// the language, so its requests arrive under "/<lang>" ("/en/w/api.php").
inline std::unique_ptr<HttpFixture> openServiceFixture(std::initializer_list<Endpoints::Service> services)
{
    auto server = std::make_unique<HttpFixture>();
    for (const Endpoints::Service service : services) {
        const bool byLanguage = service == Endpoints::Service::Wikipedia;
        Endpoints::setOverride(service,
                               server->baseUrl() + (byLanguage ? QStringLiteral("/{lang}") : QString()));
    }
    return server;
}

// Closes the server, drops every address override and gives back the 60 s transfer timeout that a test
// of failing transfers shortens.
inline void closeServiceFixture(std::unique_ptr<HttpFixture> &server)
{
    server.reset();
    Endpoints::clearOverrides();
    WebClient::setTransferTimeout(std::chrono::seconds(60));
}

} // namespace test
