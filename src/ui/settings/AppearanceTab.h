#pragma once

#include "ui/settings/SettingsForm.h"

#include <QList>

class ColorSwatch;

// The "Appearance" tab of the settings window: the colour theme, chosen among the built-in themes with
// radio buttons, and a preview of the theme in force.
//
// The button of the theme in force when the tab is made is checked; choosing another makes that theme
// ThemeManager::shared()'s current one (which stores its name). The buttons do not follow themes set
// elsewhere later; the preview does: the accent (with "Aa"), the secondary accent and the highlight as
// 40 x 24 swatches, then the first four chart colours as 16 x 24 bars.
class AppearanceTab : public SettingsForm {
    Q_OBJECT

public:
    explicit AppearanceTab(QWidget *parent = nullptr);

private:
    void showTheme();

    ColorSwatch *m_accent = nullptr;
    ColorSwatch *m_secondaryAccent = nullptr;
    ColorSwatch *m_highlight = nullptr;
    QList<ColorSwatch *> m_bars;
};
