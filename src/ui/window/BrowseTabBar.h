#pragma once

#include "ui/kit/MaterialBackground.h"
#include "ui/window/AlbumFilter.h"
#include "ui/window/BrowseMode.h"

#include <QHash>
#include <optional>

class BrowseTabButton;
class SymbolButton;
class SymbolLabel;
class TextLabel;

// The row above the browse content: a tab per browse mode, the album-filter chip, and the library
// caption at the right end, on the translucent material. It only shows what it is told and reports
// clicks; the main window owns the selected mode and the filter.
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
    QWidget *filterChip() const { return m_chip; }
    QString chipText() const;
    QString caption() const;

Q_SIGNALS:
    void modeClicked(BrowseMode mode);
    void clearFilterClicked();

private:
    QWidget *makeChip();

    QHash<BrowseMode, BrowseTabButton *> m_buttons;
    QWidget *m_chip = nullptr;
    SymbolLabel *m_chipSymbol = nullptr;
    TextLabel *m_chipText = nullptr;
    TextLabel *m_caption = nullptr;
};
