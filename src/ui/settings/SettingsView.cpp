/*
 * Builds the settings tab widget. The four tabs are created in the initializer list, given object
 * names so they can be found by name, and added in the order General, Sources, Audio, Appearance.
 * That order sets their tab indexes.
 */
#include "ui/settings/SettingsView.h"

#include "platform/Symbols.h"
#include "ui/kit/FocusCue.h"
#include "ui/kit/ReadingOrder.h"
#include "ui/settings/AppearanceTab.h"
#include "ui/settings/AudioOutputsTab.h"
#include "ui/settings/GeneralTab.h"
#include "ui/settings/MusicSourcesTab.h"

SettingsView::SettingsView(QWidget *parent)
    : QTabWidget(parent), m_general(new GeneralTab), m_sources(new MusicSourcesTab),
      m_audio(new AudioOutputsTab), m_appearance(new AppearanceTab)
{
    setObjectName(QStringLiteral("settingsView"));
    // The window keeps this fixed size, and the tabs' scrolling forms absorb content that is
    // taller.
    setFixedSize(560, 400);
    m_general->setObjectName(QStringLiteral("generalTab"));
    m_sources->setObjectName(QStringLiteral("sourcesTab"));
    m_appearance->setObjectName(QStringLiteral("appearanceTab"));
    m_audio->setObjectName(QStringLiteral("audioTab"));
    addTab(m_general, Symbols::icon(QStringLiteral("gearshape")), QStringLiteral("General"));
    addTab(m_sources, Symbols::icon(QStringLiteral("folder.badge.plus")), QStringLiteral("Sources"));
    addTab(m_audio, Symbols::icon(QStringLiteral("hifispeaker")), QStringLiteral("Audio"));
    addTab(m_appearance, Symbols::icon(QStringLiteral("paintbrush")), QStringLiteral("Appearance"));
    // Each tab is a form that scrolls, and the keyboard can move the focus onto it.
    FocusCue::coverScrollingViews(this);
}

bool SettingsView::focusNextPrevChild(bool next)
{
    // ReadingOrder is tried first. QTabWidget's default focus chain runs only when ReadingOrder
    // reports that it did not move the focus.
    return ReadingOrder::moveFocus(window(), next) || QTabWidget::focusNextPrevChild(next);
}
