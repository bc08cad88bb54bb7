#pragma once

#include "ui/kit/MaterialBackground.h"
#include "ui/window/AlbumFilter.h"
#include "ui/window/BrowseMode.h"

#include <QHash>
#include <optional>

class BrowseTabButton;
class QHBoxLayout;
class QScrollArea;
class SymbolButton;
class SymbolLabel;
class TextLabel;

// The row above the browse content: a tab per browse mode, the album-filter chip, and the library
// caption at the right end, on the translucent material. It only shows what it is told and reports
// clicks; the main window owns the selected mode and the filter.
//
// Tabs never overlap and are never cut short, however narrow the row: when the row is too narrow for
// everything, the caption goes first; when the tabs still do not fit, they scroll sideways inside their
// strip (mouse wheel, or the arrows that then appear at its ends), and the selected tab is kept in view.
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
    // The part of the row through which the tabs are seen.
    QWidget *tabViewport() const;
    QWidget *filterChip() const { return m_chip; }
    QString chipText() const;
    QString caption() const;

Q_SIGNALS:
    void modeClicked(BrowseMode mode);
    void clearFilterClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *makeChip();
    QWidget *makeTabStrip();
    // Shows the caption and the arrows as the width allows, and keeps the selected tab in view.
    void fitToWidth();
    void scrollTabsBy(int pixels);
    void updateArrows();

    QHBoxLayout *m_row = nullptr;
    QWidget *m_tabStrip = nullptr;
    QScrollArea *m_tabScroller = nullptr;
    QWidget *m_tabs = nullptr;
    SymbolButton *m_scrollBack = nullptr;
    SymbolButton *m_scrollOn = nullptr;

    QHash<BrowseMode, BrowseTabButton *> m_buttons;
    QWidget *m_chip = nullptr;
    SymbolLabel *m_chipSymbol = nullptr;
    TextLabel *m_chipText = nullptr;
    TextLabel *m_caption = nullptr;
};
