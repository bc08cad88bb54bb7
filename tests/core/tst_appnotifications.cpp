/*
 * Checks that mpdDatabaseRebuilt, emitted from a worker thread, reaches a lambda bound to an
 * object on the test thread exactly once, and that the lambda runs on the test thread.
 */
#include "core/AppNotifications.h"
#include "support/TestEnvironment.h"

#include <QThread>

class AppNotificationsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void postFromAWorkerThreadArrivesOnTheObserversThread()
    {
        QObject observer;
        QThread *arrivedOn = nullptr;
        int arrivals = 0;
        connect(AppNotifications::shared(), &AppNotifications::mpdDatabaseRebuilt, &observer, [&] {
            arrivedOn = QThread::currentThread();
            ++arrivals;
        });
        QThread *worker = QThread::create([] { Q_EMIT AppNotifications::shared()->mpdDatabaseRebuilt(); });
        worker->start();
        worker->wait();
        delete worker;
        // QTRY_COMPARE spins the event loop until the queued call arrives.
        QTRY_COMPARE(arrivals, 1);
        QCOMPARE(arrivedOn, QThread::currentThread());
    }
};

QUENLARK_TEST_MAIN(AppNotificationsTest)
#include "tst_appnotifications.moc"
