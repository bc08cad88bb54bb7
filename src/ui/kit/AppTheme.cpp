/*
 * Defines the four built-in themes as constants built from RGB fractions, and lists and finds them
 * by name.
 */
#include "ui/kit/AppTheme.h"

namespace {

// Components are fractions from 0 to 1, narrowed to float for fromRgbF.
QColor rgb(double r, double g, double b)
{
    return QColor::fromRgbF(float(r), float(g), float(b));
}

QColor grey(double level)
{
    return rgb(level, level, level);
}

} // namespace

// Aggregate order: name, accent, secondary accent, highlight, then the six chart colours.
const AppTheme AppTheme::classic{
    QStringLiteral("Classic"),
    rgb(0.35, 0.55, 0.75),
    rgb(0.4, 0.6, 0.7),
    rgb(0.7, 0.55, 0.3),
    {rgb(0.35, 0.55, 0.75), rgb(0.5, 0.45, 0.65), rgb(0.4, 0.6, 0.7), rgb(0.3, 0.5, 0.6), rgb(0.55, 0.5, 0.6),
     rgb(0.45, 0.55, 0.55)},
};

const AppTheme AppTheme::warm{
    QStringLiteral("Warm"),
    rgb(0.75, 0.55, 0.3),
    rgb(0.65, 0.45, 0.3),
    rgb(0.8, 0.6, 0.25),
    {rgb(0.75, 0.55, 0.3), rgb(0.65, 0.45, 0.3), rgb(0.6, 0.5, 0.35), rgb(0.7, 0.5, 0.25),
     rgb(0.55, 0.45, 0.35), rgb(0.6, 0.4, 0.3)},
};

const AppTheme AppTheme::mono{
    QStringLiteral("Mono"),
    grey(0.7),
    grey(0.55),
    grey(0.85),
    {grey(0.7), grey(0.55), grey(0.45), grey(0.6), grey(0.5), grey(0.65)},
};

const AppTheme AppTheme::vinyl{
    QStringLiteral("Vinyl"),
    rgb(0.3, 0.55, 0.4),
    rgb(0.35, 0.5, 0.4),
    rgb(0.7, 0.65, 0.5),
    {rgb(0.3, 0.55, 0.4), rgb(0.35, 0.5, 0.4), rgb(0.4, 0.5, 0.35), rgb(0.3, 0.45, 0.35),
     rgb(0.35, 0.45, 0.4), rgb(0.4, 0.55, 0.45)},
};

const QList<AppTheme> &AppTheme::allThemes()
{
    // Built once, on the first call, from copies of the four constants.
    static const QList<AppTheme> themes{classic, warm, mono, vinyl};
    return themes;
}

std::optional<AppTheme> AppTheme::named(const QString &name)
{
    for (const AppTheme &theme : allThemes()) {
        // A linear search that returns a copy of the theme; nothing comes back when no name
        // matches.
        if (theme.name == name)
            return theme;
    }
    return std::nullopt;
}
