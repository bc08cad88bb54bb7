#pragma once

#include <QTabWidget>

class AppearanceTab;
class AudioOutputsTab;
class GeneralTab;
class MusicSourcesTab;

// The settings window's content: the tabs "General", "Sources", "Audio" and "Appearance", each labelled
// with its symbol, in a fixed 560 x 400 frame. It holds no state of its own; the tabs read and write
// AppSettings::shared() and ThemeManager::shared(), so it belongs to the application, not to a window.
class SettingsView : public QTabWidget {
    Q_OBJECT

public:
    explicit SettingsView(QWidget *parent = nullptr);

    GeneralTab *generalTab() const { return m_general; }
    MusicSourcesTab *sourcesTab() const { return m_sources; }
    AudioOutputsTab *audioTab() const { return m_audio; }
    AppearanceTab *appearanceTab() const { return m_appearance; }

protected:
    // The Tab key goes round the window's controls in the order they are drawn.
    bool focusNextPrevChild(bool next) override;

private:
    GeneralTab *m_general = nullptr;
    MusicSourcesTab *m_sources = nullptr;
    AudioOutputsTab *m_audio = nullptr;
    AppearanceTab *m_appearance = nullptr;
};
