#pragma once

#include "platform/SystemColors.h"

#include <QToolButton>

// A plain button of the smart-playlist editor: a symbol and a caption-sized text side by side, no frame,
// in one system colour ("New Playlist", "Add Rule"), with the pointing hand while hovered.
class SmartActionButton : public QToolButton {
    Q_OBJECT

public:
    SmartActionButton(const QString &text, const QString &symbol, SystemColor color,
                      QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyColor();

    SystemColor m_color;
};
