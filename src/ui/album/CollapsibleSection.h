#pragma once

#include <QWidget>

class PlainButton;
class QGraphicsOpacityEffect;
class QPropertyAnimation;
class SymbolLabel;

// A titled section whose content shows only while it is expanded. The title row is a borderless button:
// a chevron ("chevron.down" while expanded, "chevron.right" while collapsed) in the caption 2 size and,
// 4 px after it, the title in caption bold; both in the secondary colour. The content sits 4 px under
// the button and fades in and out over 0.2 s (ease in and out); it is hidden once faded out.
class CollapsibleSection : public QWidget {
    Q_OBJECT

public:
    CollapsibleSection(const QString &title, QWidget *content, bool expanded, QWidget *parent = nullptr);

    bool isExpanded() const { return m_expanded; }
    QString chevron() const;
    PlainButton *toggleButton() const { return m_button; }
    QWidget *content() const { return m_content; }

    // Shows or hides the content with its fade; nothing when it is already so.
    void setExpanded(bool expanded);

Q_SIGNALS:
    // The button was clicked: the section is now expanded or collapsed.
    void expandedChanged(bool expanded);

private:
    PlainButton *m_button;
    SymbolLabel *m_chevron;
    QWidget *m_content;
    QGraphicsOpacityEffect *m_fade;
    QPropertyAnimation *m_animation;
    bool m_expanded;
};
