#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

// A colour theme: the accents and chart colours that the views take from the user's choice. Meanings that
// never change with the theme (the DR scale, format colours, warnings) use the system colours instead.
// All colours are opaque sRGB.
struct AppTheme {
    QString name;
    QColor accent;
    QColor secondaryAccent;
    QColor highlight;
    QList<QColor> chartColors; // six in every built-in theme

    static const AppTheme classic;
    static const AppTheme warm;
    static const AppTheme mono;
    static const AppTheme vinyl;

    // The built-in themes in picker order: Classic, Warm, Mono, Vinyl.
    static const QList<AppTheme> &allThemes();

    // The first built-in theme whose name equals `name` exactly (case-sensitive), if any.
    static std::optional<AppTheme> named(const QString &name);

    friend bool operator==(const AppTheme &, const AppTheme &) = default;
};
