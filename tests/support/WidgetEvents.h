#pragma once

#include <QEvent>
#include <QObject>
#include <QStringList>
#include <QWidget>

namespace test {

// Names (class and object name) the widgets that receive an event of one type while this is installed as an
// event filter on the application; with `onlyWithLayout`, only the widgets holding a layout (those asked to
// lay it out again, for a layout request).
class WidgetEvents : public QObject {
public:
    explicit WidgetEvents(QEvent::Type type, bool onlyWithLayout = false)
        : m_type(type), m_onlyWithLayout(onlyWithLayout)
    {
    }

    QStringList received;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == m_type && watched->isWidgetType() &&
            (!m_onlyWithLayout || static_cast<QWidget *>(watched)->layout()))
            received << QString::fromLatin1(watched->metaObject()->className()) + QLatin1Char(' ') +
                            watched->objectName();
        return false;
    }

private:
    QEvent::Type m_type;
    bool m_onlyWithLayout;
};

} // namespace test
