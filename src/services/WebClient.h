#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaObject>
#include <QPair>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include "core/RequestOrigin.h"

#include <chrono>
#include <functional>

class QNetworkAccessManager;
class QObject;

// One GET request as every web look-up makes it.
struct WebRequest {
    QUrl url;
    // The User-Agent header; empty sends the HTTP client's own.
    QByteArray userAgent;
    // Further headers, e.g. {"Accept", "application/json"}.
    QList<QPair<QByteArray, QByteArray>> headers;
    // How many redirects the client follows by itself (only to http or https, never from https to
    // http). 0 hands a redirect answer, with its "Location" header, to the caller. A request that
    // carries credentials (user info in the address, a credential in the query as loggableUrl() names
    // them, an "Authorization" or "Cookie" header) follows a redirect only on its own server (same
    // scheme, host and port); a redirect elsewhere is not followed and the request gives no answer.
    int maxRedirects = 5;
    // The bound of a metadata answer (JSON, HTML, lyrics): far above any real one, small enough that an
    // endless or hostile answer neither fills the memory nor reaches the metadata cache.
    static constexpr qint64 kMetadataBodyBytes = 8 * 1024 * 1024;

    // The largest body accepted, in bytes; a transfer that announces or reaches more is cut off and
    // gives no answer (a passing failure). Image downloads set their own bound; 0: no bound.
    qint64 maxBodyBytes = kMetadataBodyBytes;
    // When set, a passing failure of this request is counted there too (see RequestOrigin::failureTally),
    // besides passingFailureCount().
    std::shared_ptr<RequestOrigin::FailureTally> failureTally;
};

// What came back. `answered` is false when no complete HTTP answer arrived (invalid or non-web URL,
// no network, refused connection, time-out, cut-off transfer); then status is 0 and body empty.
struct WebReply {
    bool answered = false;
    int status = 0;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;

    // The answer every look-up accepts: status 200.
    bool isOk() const { return answered && status == 200; }
    // A failure that says nothing about the thing asked for and may well pass: no answer, a server
    // error (5xx), "Request Timeout" (408), "Too Many Requests" (429), or a refusal of the request's
    // credentials or access ("Unauthorized" 401, "Forbidden" 403: a mistyped key, a blocked client).
    // Such a failure is never remembered as "nothing found".
    bool isPassingFailure() const;
    // The value of the first header of that name (compared case-insensitively), or empty.
    QByteArray header(const QByteArray &name) const;
};

// The request layer shared by every web service: one GET, a bounded transfer time, the status code,
// the headers and the body of the answer. No retries and no user-visible messages; a failure is a
// reply that is not ok. Requests go through one QNetworkAccessManager per thread; a request must be
// awaited on a thread that runs an event loop.
//
// Requests are logged only under the debug category "quenlark.web" (off by default), with their
// address passed through loggableUrl().
namespace WebClient {

QCoro::Task<WebReply> get(WebRequest request);

// How many requests of this process have ended in a passing failure (WebReply::isPassingFailure) so far.
// A look-up that remembers "nothing found" reads it before and after its requests: when it has grown,
// some request could not be answered and the miss may not be real. Other look-ups running at the same
// time count too, which only ever errs towards not remembering a miss; a look-up that must tell its own
// failures from theirs gives its requests a tally of its own (WebRequest::failureTally).
quint64 passingFailureCount();
// Calls `wake` on the thread of `context` after each later request of this process that got an answer other
// than a passing failure (the network and the service answer again), while `context` stands and until the
// connection returned is dropped.
QMetaObject::Connection whenAnswered(const QObject *context, std::function<void()> wake);
// Counts one more passing failure that only the service can tell from its answer: an error code in the
// body of an answer whose status said nothing (Last.fm's "invalid API key" or "try again later"). The
// second form counts it in the request's own tally too.
void countPassingFailure();
void countPassingFailureOf(const WebRequest &request);

// The longest a transfer may stall before it counts as failed: 60 s. Tests shorten it.
std::chrono::milliseconds transferTimeout();
void setTransferTimeout(std::chrono::milliseconds timeout);

// Starts loading the TLS library and its default settings on the thread pool, once per process. The
// first request otherwise does that on the thread that makes it, the GUI thread as a rule, and it takes
// longer than a frame. A request made meanwhile waits for it to end; call this early, at the start.
void prepareOnPool();

// The QNetworkAccessManager of the calling thread, made on first use and deleted with the thread
// (with the application object on the main thread).
QNetworkAccessManager *network();

// A free-text value made safe to place in a query string as one value: every byte of its UTF-8 form
// other than A–Z, a–z, 0–9 and "-", ".", "_", "~" becomes "%" and two upper-case hexadecimal digits
// (a space is "%20", "+" is "%2B"). Every service encodes its query values with this.
QString encodeQueryValue(const QString &value);

// A text made one path segment: as encodeQueryValue, but "!", "$", "&", "'", "(", ")", "*", "+",
// ",", ";", "=", ":" and "@" stay as they are ("/", "?", "#" and "%" are encoded).
QString encodePathSegment(const QString &text);

// `text` parsed as a request address, or an invalid URL when it is not a complete http or https
// address. Keeps percent-encoding as written.
QUrl webUrl(const QString &text);

// The address as it may appear in a log: without user name and password, and with the values of
// query parameters that carry credentials (key, secret, api_key, token, password, sk) replaced by
// "REDACTED".
QString loggableUrl(const QUrl &url);

} // namespace WebClient

// The User-Agent header of each service.
namespace UserAgent {

// Where the operators of a web service can reach Quenlark's developers.
inline constexpr char kContact[] = "https://github.com/quenlark/quenlark";

QByteArray musicBrainz();    // "Quenlark/1.0 (<contact>)"
QByteArray plain();          // "Quenlark/1.0": Wikipedia, Discogs
QByteArray lrclib();         // "Quenlark/1.0 (<contact>)"
QByteArray musicPlayer();    // "Quenlark/1.0 (music player)": DR database, cover images
QByteArray artistPictures(); // "Quenlark/1.0 (music player; <contact>)"

} // namespace UserAgent
