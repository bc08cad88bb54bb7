#pragma once

#include "platform/SystemColors.h"

#include <QScrollArea>

class QVBoxLayout;
class TextLabel;

// The scrolling grouped form every settings tab is made of: sections top to bottom, each a headline (or
// none) over a framed box of rows, with the default margins around them. The sections keep their natural
// height; the form scrolls when they are taller than the tab.
class SettingsForm : public QScrollArea {
    Q_OBJECT

public:
    explicit SettingsForm(QWidget *parent = nullptr);

    // Appends a section whose object name is `name`, headed by `title` (no headline when empty), and
    // returns the layout of its rows.
    QVBoxLayout *addSection(const QString &title, const QString &name);

    // A caption line that wraps, in the caption font and the given colour.
    static TextLabel *caption(const QString &text, SystemColor color, const QString &name = {});

private:
    QVBoxLayout *m_sections = nullptr;
};
