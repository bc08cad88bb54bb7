#include "ui/kit/ThemeManager.h"

#include <QSettings>

ThemeManager *ThemeManager::shared()
{
    static ThemeManager *instance = new ThemeManager;
    return instance;
}

ThemeManager::ThemeManager(QObject *parent) : QObject(parent)
{
    const QString stored = QSettings().value(QLatin1String(preferenceKey), AppTheme::classic.name).toString();
    m_current = AppTheme::named(stored).value_or(AppTheme::classic);
}

void ThemeManager::setCurrent(const AppTheme &theme)
{
    m_current = theme;
    QSettings().setValue(QLatin1String(preferenceKey), theme.name);
    Q_EMIT currentChanged();
}
