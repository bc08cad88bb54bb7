/*
 * Builds the Theme section of the settings form: one radio button per built-in theme, grouped so a
 * single one is checked, and a row of colour swatches previewing the theme in force. Checking a
 * button looks its theme up again by name and makes it ThemeManager's current theme.
 * ThemeManager's currentChanged signal in turn calls showTheme(), which recolours the swatches, so
 * the preview also follows themes set elsewhere.
 */
#include "ui/settings/AppearanceTab.h"

#include "ui/kit/AppTheme.h"
#include "ui/kit/TextLabel.h"
#include "ui/kit/ThemeManager.h"
#include "ui/settings/ColorSwatch.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Number of chart-colour bars in the preview.
constexpr int kBars = 4;

} // namespace

AppearanceTab::AppearanceTab(QWidget *parent) : SettingsForm(parent)
{
    QVBoxLayout *rows = addSection(QStringLiteral("Theme"), QStringLiteral("themeSection"));
    auto *picker = new QVBoxLayout;
    // The group is exclusive, so checking one button unchecks the previous one, which emits
    // toggled(false); the handler ignores that case.
    auto *group = new QButtonGroup(this);
    const QString selected = ThemeManager::shared()->current().name;
    for (const AppTheme &theme : AppTheme::allThemes()) {
        auto *button = new QRadioButton(theme.name);
        button->setObjectName(QStringLiteral("theme-") + theme.name);
        button->setChecked(theme.name == selected);
        group->addButton(button);
        picker->addWidget(button);
        // The name is copied so the lambda does not refer to the loop's theme after the loop ends.
        const QString name = theme.name;
        connect(button, &QRadioButton::toggled, this, [name](bool checked) {
            if (!checked)
                return;
            // If no theme has that name, the current theme is left unchanged.
            if (const std::optional<AppTheme> chosen = AppTheme::named(name))
                ThemeManager::shared()->setCurrent(*chosen);
        });
    }
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Color theme"), picker);
    rows->addLayout(form);

    auto *preview = new QWidget;
    preview->setObjectName(QStringLiteral("themePreview"));
    auto *swatches = new QHBoxLayout(preview);
    swatches->setContentsMargins(0, 4, 0, 0);
    swatches->setSpacing(12);
    m_accent = new ColorSwatch(QSize(40, 24), 4, QStringLiteral("Aa"));
    m_accent->setObjectName(QStringLiteral("accentSwatch"));
    m_secondaryAccent = new ColorSwatch(QSize(40, 24), 4);
    m_secondaryAccent->setObjectName(QStringLiteral("secondaryAccentSwatch"));
    m_highlight = new ColorSwatch(QSize(40, 24), 4);
    m_highlight->setObjectName(QStringLiteral("highlightSwatch"));
    swatches->addWidget(m_accent);
    swatches->addWidget(m_secondaryAccent);
    swatches->addWidget(m_highlight);
    for (int index = 0; index < kBars; ++index) {
        auto *bar = new ColorSwatch(QSize(16, 24), 2);
        bar->setObjectName(QStringLiteral("chartBar"));
        m_bars.append(bar);
        swatches->addWidget(bar);
    }
    swatches->addStretch(1);
    rows->addWidget(preview);

    connect(ThemeManager::shared(), &ThemeManager::currentChanged, this, &AppearanceTab::showTheme);
    showTheme();
}

void AppearanceTab::showTheme()
{
    const AppTheme &theme = ThemeManager::shared()->current();
    m_accent->setColor(theme.accent);
    m_secondaryAccent->setColor(theme.secondaryAccent);
    m_highlight->setColor(theme.highlight);
    // value() returns a default colour for an index past the list's end, so a theme with fewer
    // than kBars chart colours does not overrun it.
    for (int index = 0; index < m_bars.size(); ++index)
        m_bars[index]->setColor(theme.chartColors.value(index));
}
