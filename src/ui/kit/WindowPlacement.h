#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Where a window of the application's own (the settings window) opens: over the window it was asked
// from, centred on it, wholly on that window's screen, as a sheet stands over its window. Once the user
// has moved it elsewhere, it opens again where the user left it, still wholly on the screen. Places are
// those of the frame (a top-level's pos()), in device-independent pixels.
class WindowPlacement : public QObject {
    Q_OBJECT

public:
    // Places `window`, which the placement belongs to from then on.
    explicit WindowPlacement(QWidget *window);

    // Shows the window, raised and active: over `anchor`'s window (the middle of the primary screen when
    // there is none) unless the user has placed it. A window already shown stays where it is.
    void showOver(const QWidget *anchor);

    // Whether the user has moved the window away from where it was placed.
    bool userPlaced() const { return m_userPlaced; }

    // The top-left of a frame of `outer` size centred on `anchor`, moved into `area` (the top-left corner
    // of a frame larger than the area stays in it).
    static QPoint centredOn(QSize outer, const QRect &anchor, const QRect &area);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeOver(const QWidget *anchor);
    void noteWhereLeft();

    QWidget *m_window;
    QRect m_anchor; // the frame it was last centred on; null once the user has placed it
    bool m_shownBefore = false;
    bool m_userPlaced = false;
};
