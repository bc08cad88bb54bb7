#pragma once

#include "ui/kit/AppTheme.h"

#include <QObject>

// Holds the colour theme in effect and keeps its name in the preferences under "appTheme".
//
// On creation it takes the built-in theme whose name equals the stored value exactly, else Classic
// (a stored value that matches nothing is left as it is). Every assignment of `current` writes the
// theme's name, also when the same theme is assigned again, and emits currentChanged(): views that
// colour themselves from the theme repaint on that signal. GUI thread only.
class ThemeManager : public QObject {
    Q_OBJECT

public:
    // The process-wide instance, created on first use.
    static ThemeManager *shared();

    // A separate instance reading the stored preference now; shared() is the one the views use.
    explicit ThemeManager(QObject *parent = nullptr);

    const AppTheme &current() const { return m_current; }
    void setCurrent(const AppTheme &theme);

    static constexpr const char *preferenceKey = "appTheme";

Q_SIGNALS:
    void currentChanged();

private:
    AppTheme m_current;
};
