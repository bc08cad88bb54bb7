#pragma once

#include <QEvent>
#include <QObject>
#include <QStringList>
#include <QWidget>

namespace test {

// Names (class and object name) the widgets holding a layout that are asked to lay it out again while this is
// installed as an event filter on the application.
class LayoutRequests : public QObject {
public:
    QStringList received;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::LayoutRequest && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->layout())
            received << QString::fromLatin1(watched->metaObject()->className()) + QLatin1Char(' ') +
                            watched->objectName();
        return false;
    }
};

} // namespace test
