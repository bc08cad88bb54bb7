/*
 * Makes the object once, on first call, and moves it to the application object's thread when one
 * exists.
 */
#include "core/AppNotifications.h"

#include <QCoreApplication>

AppNotifications *AppNotifications::shared()
{
    static AppNotifications *const instance = [] {
        auto *notifications = new AppNotifications;
        if (QCoreApplication::instance())
            notifications->moveToThread(QCoreApplication::instance()->thread());
        return notifications;
    }();
    return instance;
}
