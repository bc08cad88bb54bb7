#include "services/WebClient.h"
#include "core/Teardown.h"
#include "core/WorkPool.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

namespace {

Q_LOGGING_CATEGORY(lcWeb, "quenlark.web", QtWarningMsg)

std::atomic<std::chrono::milliseconds::rep> g_transferTimeoutMs{60'000};
std::atomic<quint64> g_passingFailures{0};

bool isWebScheme(const QUrl &url)
{
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

// Whether the reply's error still means a complete HTTP answer arrived: none at all, or one that only
// restates an HTTP error status (Qt reports 4xx and 5xx answers as content, protocol and server errors).
bool isHttpLevel(QNetworkReply::NetworkError error)
{
    const int code = error;
    return code == QNetworkReply::NoError || (code >= 201 && code <= 299) ||
           code == QNetworkReply::ProtocolInvalidOperationError || (code >= 401 && code <= 499);
}

// The names of query parameters whose values are credentials.
const QStringList &secretQueryNames()
{
    static const QStringList names{QStringLiteral("key"),      QStringLiteral("secret"),
                                   QStringLiteral("api_key"),  QStringLiteral("token"),
                                   QStringLiteral("password"), QStringLiteral("sk")};
    return names;
}

bool isSecretQueryName(const QString &encodedName)
{
    return secretQueryNames().contains(QUrl::fromPercentEncoding(encodedName.toLatin1()).toLower());
}

// Whether the request carries something that belongs to its server alone: a user name or password in
// the address, a credential in the query, or an "Authorization" or "Cookie" header.
bool carriesCredentials(const WebRequest &request)
{
    if (!request.url.userInfo().isEmpty())
        return true;
    for (const auto &[name, value] : request.headers) {
        if (name.compare("Authorization", Qt::CaseInsensitive) == 0 ||
            name.compare("Cookie", Qt::CaseInsensitive) == 0)
            return true;
    }
    const QStringList parts =
        request.url.query(QUrl::FullyEncoded).split(QLatin1Char('&'), Qt::SkipEmptyParts);
    return std::any_of(parts.cbegin(), parts.cend(), [](const QString &part) {
        return isSecretQueryName(part.section(QLatin1Char('='), 0, 0));
    });
}

bool sameServer(const QUrl &a, const QUrl &b)
{
    const int defaultPort = a.scheme() == QLatin1String("https") ? 443 : 80;
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(defaultPort) == b.port(defaultPort);
}

// Why a redirect from the request's address to `to` is not followed; empty when it is. A redirect
// leads only to http or https, never from https to http, and a request that carries credentials
// follows it only on the server the request was made to (same scheme, host and port), so that the
// credentials never reach another one.
QString redirectRefusal(const QUrl &from, const QUrl &to, bool credentials)
{
    if (!to.isValid() || !isWebScheme(to) || to.host().isEmpty())
        return QStringLiteral("not a web address");
    if (from.scheme() == QLatin1String("https") && to.scheme() != QLatin1String("https"))
        return QStringLiteral("from https to http");
    if (credentials && !sameServer(from, to))
        return QStringLiteral("the request's credentials belong to another server");
    return {};
}

// Announces the requests that got an answer other than a passing failure, on any thread.
class AnswerNotice : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void answered();
};

// Made on first use and never deleted: requests may end on any thread until the process ends.
AnswerNotice *answerNotice()
{
    static AnswerNotice *const notice = new AnswerNotice;
    return notice;
}

struct DeleteLater {
    void operator()(QObject *object) const { object->deleteLater(); }
};

} // namespace

bool WebReply::isPassingFailure() const
{
    return !answered || status >= 500 || status == 401 || status == 403 || status == 408 || status == 429;
}

QByteArray WebReply::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

namespace WebClient {

std::chrono::milliseconds transferTimeout()
{
    return std::chrono::milliseconds(g_transferTimeoutMs.load());
}

void setTransferTimeout(std::chrono::milliseconds timeout)
{
    g_transferTimeoutMs.store(timeout.count());
}

quint64 passingFailureCount()
{
    return g_passingFailures.load();
}

QMetaObject::Connection whenAnswered(const QObject *context, std::function<void()> wake)
{
    return QObject::connect(answerNotice(), &AnswerNotice::answered, context,
                            [wake = std::move(wake)] { wake(); });
}

void countPassingFailure()
{
    ++g_passingFailures;
}

void countPassingFailureOf(const WebRequest &request)
{
    ++g_passingFailures;
    if (request.failureTally)
        ++*request.failureTally;
}

void prepareOnPool()
{
    static std::once_flag started;
    std::call_once(started, [] {
        workPool()->start([] {
            // Both keep what they load for the process, behind locks of their own.
            QSslSocket::supportsSsl();
            QSslConfiguration::defaultConfiguration();
        });
    });
}

thread_local QPointer<QNetworkAccessManager> t_manager;

// Deletes a thread's manager. Each of its replies still running is ended first, so that its caller is told
// it failed instead of waiting for an answer that would never come; a caller that asks again at once has its
// new request ended too.
void endManager(QNetworkAccessManager *manager)
{
    for (;;) {
        QList<QNetworkReply *> running = manager->findChildren<QNetworkReply *>();
        running.removeIf([](const QNetworkReply *reply) { return reply->isFinished(); });
        if (running.isEmpty())
            break;
        for (QNetworkReply *reply : std::as_const(running))
            reply->abort();
    }
    delete manager;
}

QNetworkAccessManager *network()
{
    QPointer<QNetworkAccessManager> &manager = t_manager;
    if (manager)
        return manager;
    manager = new QNetworkAccessManager;
    QNetworkAccessManager *owned = manager;
    QThread *thread = QThread::currentThread();
    QCoreApplication *app = QCoreApplication::instance();
    if (app && app->thread() == thread) {
        // The GUI thread's manager goes at the start of the application's teardown, while the application
        // still stands. As the application's child it would go after the application had let go of itself,
        // while the manager's own thread may still be delivering an event (a keep-alive connection closing),
        // and that delivery needs the application.
        manager->setParent(app);
        Teardown::whenStarted(owned, [owned] { endManager(owned); });
    } else {
        QObject::connect(
            thread, &QThread::finished, owned, [owned] { endManager(owned); }, Qt::DirectConnection);
    }
    return manager;
}

// One exchange with `url`, redirects handed back as they are; `error` gets the failure's text.
static QCoro::Task<WebReply> exchange(const WebRequest &request, QUrl url, QString *error)
{
    WebReply result;
    QNetworkRequest networkRequest(url);
    networkRequest.setTransferTimeout(int(transferTimeout().count()));
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                QNetworkRequest::ManualRedirectPolicy);
    if (!request.userAgent.isEmpty())
        networkRequest.setRawHeader("User-Agent", request.userAgent);
    for (const auto &[name, value] : request.headers)
        networkRequest.setRawHeader(name, value);

    std::unique_ptr<QNetworkReply, DeleteLater> reply(network()->get(networkRequest));
    if (request.maxBodyBytes > 0) {
        const qint64 bound = request.maxBodyBytes;
        QNetworkReply *watched = reply.get();
        QObject::connect(watched, &QNetworkReply::downloadProgress, watched,
                         [watched, bound](qint64 received, qint64 total) {
                             if (received > bound || total > bound)
                                 watched->abort();
                         });
    }
    co_await reply.get();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && isHttpLevel(reply->error())) {
        result.body = reply->readAll();
        if (request.maxBodyBytes > 0 && result.body.size() > request.maxBodyBytes) {
            result.body.clear();
        } else {
            result.answered = true;
            result.status = status.toInt();
            result.headers = reply->rawHeaderPairs();
        }
    }
    if (!result.answered)
        *error = reply->errorString();
    co_return result;
}

static bool isRedirect(const WebReply &reply)
{
    static constexpr int kRedirects[] = {301, 302, 303, 307, 308};
    return reply.answered &&
           std::find(std::begin(kRedirects), std::end(kRedirects), reply.status) != std::end(kRedirects) &&
           !reply.header("Location").isEmpty();
}

QCoro::Task<WebReply> get(WebRequest request)
{
    WebReply result;
    if (!request.url.isValid() || !isWebScheme(request.url) || request.url.host().isEmpty() ||
        Teardown::started())
        co_return result;

    // Redirects are followed here, each judged by redirectRefusal(): Qt's own policies keep every
    // header, credentials included, on a redirect to another server.
    const bool credentials = carriesCredentials(request);
    QUrl url = request.url;
    QString error;
    for (int hop = 0;; ++hop) {
        result = co_await exchange(request, url, &error);
        if (Teardown::started()) {
            result = WebReply{};
            error = QStringLiteral("the program is closing");
            break;
        }
        if (request.maxRedirects <= 0 || !isRedirect(result))
            break;
        const QUrl next = url.resolved(QUrl::fromEncoded(result.header("Location")));
        error = hop >= request.maxRedirects
                    ? QStringLiteral("more than %1 redirects").arg(request.maxRedirects)
                    : redirectRefusal(request.url, next, credentials);
        if (!error.isEmpty()) {
            result = WebReply{};
            error = QStringLiteral("redirect not followed: ") + error;
            break;
        }
        url = next;
    }
    if (result.isPassingFailure())
        countPassingFailureOf(request);
    else
        Q_EMIT answerNotice()->answered();
    qCDebug(lcWeb).noquote() << "GET" << loggableUrl(request.url) << "->"
                             << (result.answered ? QString::number(result.status) : error);
    co_return result;
}

QString encodeQueryValue(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString encodePathSegment(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text, "!$&'()*+,;=:@"));
}

QUrl webUrl(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || !isWebScheme(url) || url.host().isEmpty())
        return {};
    return url;
}

QString loggableUrl(const QUrl &url)
{
    QUrl shown = url.adjusted(QUrl::RemoveUserInfo);
    if (shown.hasQuery()) {
        QStringList parts = shown.query(QUrl::FullyEncoded).split(QLatin1Char('&'));
        for (QString &part : parts) {
            const QString name = part.section(QLatin1Char('='), 0, 0);
            if (isSecretQueryName(name))
                part = name + QStringLiteral("=REDACTED");
        }
        shown.setQuery(parts.join(QLatin1Char('&')), QUrl::StrictMode);
    }
    return shown.toString(QUrl::FullyEncoded);
}

} // namespace WebClient

namespace UserAgent {

QByteArray musicBrainz()
{
    return QByteArray("Quenlark/1.0 (") + kContact + ')';
}

QByteArray plain()
{
    return "Quenlark/1.0";
}

QByteArray lrclib()
{
    return QByteArray("Quenlark/1.0 (") + kContact + ')';
}

QByteArray musicPlayer()
{
    return "Quenlark/1.0 (music player)";
}

QByteArray artistPictures()
{
    return QByteArray("Quenlark/1.0 (music player; ") + kContact + ')';
}

} // namespace UserAgent

#include "WebClient.moc"
