#pragma once

#include <QWidget>

// A side panel of the main window's central row (the lyrics, the queue): it asks for its own width and
// never takes more, but gives way (down to its minimum width) when the window is too narrow for it beside
// the browse area, so that opening a panel never makes the window grow. Made hidden, with an empty column
// layout for its content.
class SidePanel : public QWidget {
    Q_OBJECT

public:
    SidePanel(const QString &name, int width, int minimumWidth, QWidget *parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    int m_width;
    int m_minimumWidth;
};
