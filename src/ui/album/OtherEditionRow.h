#pragma once

#include "core/Album.h"

#include <QWidget>

#include <functional>

class PlainButton;
class QLabel;
class QMenu;
class QStackedLayout;
class QToolButton;

// One other edition of the album on the album page: a row filling the width, on the quaternary colour at
// 0.5 (corner radius 8, padded 8 px), with the edition's 40 x 40 px cover (a music note until it is
// known), its title on one line and under it its format pill (blue), date, "DR<n>" (for a DR of 1 or more)
// and "<n> tracks". The whole row is one button with the pointing hand (clicked()); the "ellipsis.circle"
// menu over its trailing end (the Tab key reaches it after the row; Space or Enter opens it), and the row's
// context menu, hold the same items:
//
//   "Play" (the first track's file; absent for an edition without tracks), "Add to queue" (every track, in
//   order), both through the window's QueueRequests, a separator, "Analyze in <program>" and "Compare with
//   current" (only while an analysis program is set in the settings).
class OtherEditionRow : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> onAnalyze;
        std::function<void()> onCompare;
    };

    static constexpr int kCoverSide = 40;
    static constexpr int kCoverCornerRadius = 4;

    OtherEditionRow(const Album &edition, Actions actions, QWidget *parent = nullptr);

    const Album &edition() const { return m_edition; }
    void setCover(const QPixmap &cover);
    bool hasCover() const;

    PlainButton *button() const { return m_button; }
    // The menu as it is about to show (its analysis items follow the settings).
    QMenu *menu();
    // The texts of the row's second line, in order (format, date, DR, track count; those shown).
    QStringList detailTexts() const;

Q_SIGNALS:
    void clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenu();
    void updateMenu();

    Album m_edition;
    Actions m_actions;
    PlainButton *m_button;
    QStackedLayout *m_coverStack;
    QLabel *m_cover;
    QToolButton *m_menuButton;
    QMenu *m_menu = nullptr;
    QAction *m_analyze = nullptr;
    QAction *m_compare = nullptr;
    QAction *m_analysisSeparator = nullptr;
    QStringList m_details;
};
