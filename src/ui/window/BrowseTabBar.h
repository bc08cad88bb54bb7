#pragma once

#include "ui/kit/MaterialBackground.h"
#include "ui/window/AlbumFilter.h"
#include "ui/window/BrowseMode.h"

#include <QHash>
#include <optional>

class BrowseTabButton;
class QHBoxLayout;
class QWheelEvent;
class SymbolButton;
class SymbolLabel;
class TextLabel;

// The row above the browse content: a tab per browse mode, the album-filter chip, and the library
// caption at the right end, on the translucent material. It only shows what it is told and reports
// clicks; the main window owns the selected mode and the filter.
//
// Tabs never overlap and are never cut short, however narrow the row: when the row is too narrow for
// everything, the caption goes first; when the tabs still do not fit, the strip shows as many whole tabs
// as it has room for, and the arrows that then appear at its ends (or the mouse wheel over the strip)
// scroll it a whole tab at a time. Scrolling never selects a tab: only a click on a tab does. Whenever
// the selected tab changes, the strip scrolls to bring it into view.
class BrowseTabBar : public MaterialBackground {
    Q_OBJECT

public:
    explicit BrowseTabBar(QWidget *parent = nullptr);

    void setSelectedMode(BrowseMode mode);
    std::optional<BrowseMode> selectedMode() const;
    // The Composers tab is left out while the library has no composers.
    void setComposersShown(bool shown);
    // The chip for a filter, or no chip.
    void setFilterChip(const std::optional<AlbumFilter> &filter);
    void setCaption(const QString &caption);

    BrowseTabButton *button(BrowseMode mode) const { return m_buttons.value(mode); }
    // The part of the row that holds the tabs in view.
    QWidget *tabViewport() const { return m_tabs; }
    QWidget *filterChip() const { return m_chip; }
    QString chipText() const;
    QString caption() const;

Q_SIGNALS:
    void modeClicked(BrowseMode mode);
    void clearFilterClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *makeChip();
    QWidget *makeTabStrip();
    // Shows the caption, the arrows and the tabs as the width allows: whole tabs from the first one in
    // view, the selected one among them when it has just changed.
    void fitToWidth();
    // Scrolls the strip `steps` tabs on (back when negative), as far as it goes; false when it did not move.
    bool scrollBy(int steps);
    // Scrolls the strip for a turn of the wheel over it; false when there is nothing to scroll.
    bool scrollByWheel(const QWheelEvent &wheel);
    void forgetWheelTurn();
    // Whether `tab` is one of the tabs in view.
    static bool inView(const BrowseTabButton *tab);
    // Of `tabs`, the index of the selected one, or -1.
    static qsizetype selectedIndex(const QList<BrowseTabButton *> &tabs);
    // The tabs the library has, in their order.
    QList<BrowseTabButton *> presentTabs() const;
    int widthOf(const QList<BrowseTabButton *> &tabs, qsizetype first, qsizetype count) const;

    QHBoxLayout *m_row = nullptr;
    QWidget *m_tabStrip = nullptr;
    QWidget *m_tabs = nullptr;
    int m_firstTab = 0;       // of the present tabs, the first one in view
    bool m_scrolling = false; // the strip is too narrow for all its tabs: the arrows show and it scrolls
    // Set when the selection changes, until the strip has brought the selected tab into view.
    bool m_revealSelected = true;
    // What the wheel has turned towards the next tab and not yet used: in eighths of a degree for a wheel,
    // in pixels for a touchpad. Positive turns scroll back.
    int m_wheelAngle = 0;
    int m_wheelPixels = 0;
    bool m_composersShown = true;
    SymbolButton *m_scrollBack = nullptr;
    SymbolButton *m_scrollOn = nullptr;

    QHash<BrowseMode, BrowseTabButton *> m_buttons;
    QWidget *m_chip = nullptr;
    SymbolLabel *m_chipSymbol = nullptr;
    TextLabel *m_chipText = nullptr;
    TextLabel *m_caption = nullptr;
};
