#pragma once

#include "ui/kit/MaterialBackground.h"
#include "ui/window/AlbumFilter.h"
#include "ui/window/BrowseMode.h"

#include <QHash>
#include <optional>

class BrowseTabButton;
class QHBoxLayout;
class SymbolButton;
class SymbolLabel;
class TextLabel;

// The row above the browse content: a tab per browse mode, the album-filter chip, and the library
// caption at the right end, on the translucent material. It only shows what it is told and reports
// clicks; the main window owns the selected mode and the filter.
//
// Tabs never overlap and are never cut short, however narrow the row: when the row is too narrow for
// everything, the caption goes first; when the tabs still do not fit, the strip shows as many whole tabs
// as it has room for, always the selected one among them, and the arrows that then appear at its ends
// (or the mouse wheel over it) select the tab before or after the selected one, the tabs in view
// following the selection.
class BrowseTabBar : public MaterialBackground {
    Q_OBJECT

public:
    explicit BrowseTabBar(QWidget *parent = nullptr);

    void setSelectedMode(BrowseMode mode);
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
    // Shows the caption, the arrows and the tabs as the width allows, the selected tab among them.
    void fitToWidth();
    // Asks for the tab `steps` places after the selected one (before it when negative).
    void stepSelection(int steps);
    // Of `tabs`, the index of the selected one, or -1.
    static qsizetype selectedIndex(const QList<BrowseTabButton *> &tabs);
    // The tabs the library has, in their order.
    QList<BrowseTabButton *> presentTabs() const;
    int widthOf(const QList<BrowseTabButton *> &tabs, qsizetype first, qsizetype count) const;

    QHBoxLayout *m_row = nullptr;
    QWidget *m_tabStrip = nullptr;
    QWidget *m_tabs = nullptr;
    int m_firstTab = 0; // of the present tabs, the first one in view
    bool m_composersShown = true;
    SymbolButton *m_scrollBack = nullptr;
    SymbolButton *m_scrollOn = nullptr;

    QHash<BrowseMode, BrowseTabButton *> m_buttons;
    QWidget *m_chip = nullptr;
    SymbolLabel *m_chipSymbol = nullptr;
    TextLabel *m_chipText = nullptr;
    TextLabel *m_caption = nullptr;
};
