#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QTest>

namespace test {

// Waits until every call queued on the event loop before this one has run, so a check that something did not
// happen after a queued notification looks once its moment has passed. False if that takes over 5 s.
inline bool queuedCallsDelivered()
{
    bool delivered = false;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&delivered] { delivered = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([&delivered] { return delivered; }, 5000);
}

} // namespace test
