/*
 * A name read at construction picks the theme, falling back to Classic when no built-in theme has
 * it. setCurrent stores the name first, then signals.
 */
#include "ui/kit/ThemeManager.h"

#include "core/SettingsFile.h"

ThemeManager *ThemeManager::shared()
{
    // Never deleted; it lives as long as the process.
    static ThemeManager *instance = new ThemeManager;
    return instance;
}

ThemeManager::ThemeManager(QObject *parent) : QObject(parent)
{
    const QString stored =
        SettingsFile::value(QLatin1String(preferenceKey), AppTheme::classic.name).toString();
    m_current = AppTheme::named(stored).value_or(AppTheme::classic);
}

void ThemeManager::setCurrent(const AppTheme &theme)
{
    m_current = theme;
    SettingsFile::setValue(QLatin1String(preferenceKey), theme.name);
    Q_EMIT currentChanged();
}
