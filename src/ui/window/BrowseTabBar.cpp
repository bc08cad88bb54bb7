#include "ui/window/BrowseTabBar.h"

#include "ui/kit/BareLayouts.h"
#include "ui/kit/SymbolButton.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/kit/TextLabel.h"
#include "ui/window/BrowseTabButton.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <tuple>

BrowseTabBar::BrowseTabBar(QWidget *parent) : MaterialBackground(parent)
{
    setObjectName(QStringLiteral("browseTabBar"));
    // Narrow windows scroll the tabs instead of growing the window.
    setMinimumWidth(1);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(16, 6, 16, 6);
    m_row->setSpacing(12);

    m_tabStrip = makeTabStrip();
    m_row->addWidget(m_tabStrip);

    m_chip = makeChip();
    m_chip->hide();
    m_row->addWidget(m_chip);
    m_row->addStretch(1);

    m_caption = new TextLabel({}, TextStyle::Caption2, {}, SystemColor::Tertiary, this);
    m_caption->setObjectName(QStringLiteral("libraryCaption"));
    m_row->addWidget(m_caption);

    setSelectedMode(BrowseMode::Home);
}

QWidget *BrowseTabBar::makeTabStrip()
{
    auto *strip = new QWidget(this);
    auto *layout = bareRow(strip, 2);

    std::tie(m_scrollBack, m_scrollOn) = makeStepArrows(TextStyle::Caption, QStringLiteral("scrollTabsBack"),
                                                        QStringLiteral("scrollTabsOn"), strip);
    m_scrollBack->setToolTip(tr("Previous tab"));
    m_scrollOn->setToolTip(tr("Next tab"));
    connect(m_scrollBack, &QAbstractButton::clicked, this, [this] { stepSelection(-1); });
    connect(m_scrollOn, &QAbstractButton::clicked, this, [this] { stepSelection(1); });

    m_tabs = new QWidget(strip);
    m_tabs->setObjectName(QStringLiteral("tabs"));
    auto *tabs = bareRow(m_tabs, 2);
    tabs->setSizeConstraint(QLayout::SetFixedSize);
    for (BrowseMode mode : BrowseModes::allCases()) {
        auto *button = new BrowseTabButton(mode, m_tabs);
        connect(button, &QAbstractButton::clicked, this, [this, mode] { Q_EMIT modeClicked(mode); });
        m_buttons.insert(mode, button);
        tabs->addWidget(button);
    }
    m_tabs->installEventFilter(this);

    layout->addWidget(m_scrollBack);
    layout->addWidget(m_tabs);
    // The arrow on stays at the strip's right end, whatever the width of the tabs in view.
    layout->addStretch(1);
    layout->addWidget(m_scrollOn);
    return strip;
}

void BrowseTabBar::resizeEvent(QResizeEvent *event)
{
    MaterialBackground::resizeEvent(event);
    fitToWidth();
}

void BrowseTabBar::showEvent(QShowEvent *event)
{
    MaterialBackground::showEvent(event);
    fitToWidth();
}

bool BrowseTabBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_tabs && event->type() == QEvent::Wheel) {
        // Both wheel directions step through the tabs, a tab for each notch.
        const QPoint delta = static_cast<QWheelEvent *>(event)->angleDelta();
        const int steps = qAbs(delta.x()) > qAbs(delta.y()) ? delta.x() : delta.y();
        if (steps != 0)
            stepSelection(steps > 0 ? -1 : 1);
        return true;
    }
    return MaterialBackground::eventFilter(watched, event);
}

QList<BrowseTabButton *> BrowseTabBar::presentTabs() const
{
    QList<BrowseTabButton *> tabs;
    for (BrowseMode mode : BrowseModes::allCases()) {
        if (mode != BrowseMode::Composers || m_composersShown)
            tabs.append(m_buttons.value(mode));
    }
    return tabs;
}

int BrowseTabBar::widthOf(const QList<BrowseTabButton *> &tabs, qsizetype first, qsizetype count) const
{
    int width = 0;
    for (qsizetype i = first; i < first + count; ++i)
        width += tabs.at(i)->sizeHint().width();
    return count > 0 ? width + int(count - 1) * m_tabs->layout()->spacing() : 0;
}

void BrowseTabBar::fitToWidth()
{
    const QMargins margins = m_row->contentsMargins();
    const int available = width() - margins.left() - margins.right();
    const QList<BrowseTabButton *> tabs = presentTabs();
    const int allTabs = widthOf(tabs, 0, tabs.size());
    const int chip = m_chip->isVisibleTo(this) ? m_chip->sizeHint().width() + m_row->spacing() : 0;
    const int caption = m_caption->sizeHint().width() + m_row->spacing();
    m_caption->setVisible(allTabs + chip + caption <= available);
    // Until it shows, the bar has no width of its own yet and asks for the room of all its tabs.
    const bool paging = isVisible() && allTabs + chip > available;
    m_scrollBack->setVisible(paging);
    m_scrollOn->setVisible(paging);

    qsizetype first = 0;
    qsizetype count = tabs.size();
    if (paging) {
        const int stripSpacing = m_tabStrip->layout()->spacing();
        const int arrows =
            m_scrollBack->sizeHint().width() + m_scrollOn->sizeHint().width() + 2 * stripSpacing;
        const int room = available - chip - arrows;
        const auto fitting = [&](qsizetype from) {
            qsizetype n = 0;
            while (from + n < tabs.size() && widthOf(tabs, from, n + 1) <= room)
                ++n;
            return n;
        };
        first = std::clamp<qsizetype>(m_firstTab, 0, std::max<qsizetype>(0, tabs.size() - 1));
        // No room wasted at the end: the last tab in view is the last tab when it can be.
        while (first > 0 && first + fitting(first) >= tabs.size() && fitting(first - 1) > fitting(first))
            --first;
        // The selected tab in view.
        if (const qsizetype index = selectedIndex(tabs); index >= 0) {
            if (index < first)
                first = index;
            while (first < index && first + fitting(first) <= index)
                ++first;
        }
        count = fitting(first);
        m_tabStrip->setFixedWidth(std::max(arrows + 1, available - chip));
    } else {
        m_tabStrip->setFixedWidth(allTabs);
    }
    m_firstTab = int(first);
    for (BrowseTabButton *button : std::as_const(m_buttons)) {
        const qsizetype index = tabs.indexOf(button);
        button->setVisible(index >= first && index < first + count);
    }
    const qsizetype selected = selectedIndex(tabs);
    m_scrollBack->setEnabled(selected > 0);
    m_scrollOn->setEnabled(selected >= 0 && selected + 1 < tabs.size());
}

qsizetype BrowseTabBar::selectedIndex(const QList<BrowseTabButton *> &tabs)
{
    const auto selected = std::find_if(tabs.cbegin(), tabs.cend(),
                                       [](const BrowseTabButton *tab) { return tab->isSelected(); });
    return selected == tabs.cend() ? -1 : selected - tabs.cbegin();
}

void BrowseTabBar::stepSelection(int steps)
{
    // The arrows and the wheel move the selection, and the tabs in view follow it, so the strip never
    // shows without its selected tab.
    const QList<BrowseTabButton *> tabs = presentTabs();
    const qsizetype selected = selectedIndex(tabs);
    if (selected < 0)
        return;
    const qsizetype next = std::clamp<qsizetype>(selected + steps, 0, tabs.size() - 1);
    if (next != selected)
        Q_EMIT modeClicked(tabs.at(next)->mode());
}

QWidget *BrowseTabBar::makeChip()
{
    auto *chip = new QWidget(this);
    chip->setObjectName(QStringLiteral("filterChip"));
    auto *layout = bareRow(chip, 4);
    m_chipSymbol = new SymbolLabel(QStringLiteral("tag.fill"), TextStyle::Caption2, chip);
    m_chipSymbol->setColor(SystemColor::Secondary);
    m_chipText = new TextLabel({}, TextStyle::Caption2, TextStyles::Bold, SystemColor::Secondary, chip);
    auto *clear = new SymbolButton(QStringLiteral("xmark.circle.fill"), TextStyle::Caption, chip);
    clear->setObjectName(QStringLiteral("clearFilter"));
    clear->setColor(SystemColor::Secondary);
    clear->setToolTip(tr("Clear filter"));
    connect(clear, &QAbstractButton::clicked, this, &BrowseTabBar::clearFilterClicked);
    layout->addWidget(m_chipSymbol);
    layout->addWidget(m_chipText);
    layout->addWidget(clear);
    return chip;
}

void BrowseTabBar::setSelectedMode(BrowseMode mode)
{
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it)
        it.value()->setSelected(it.key() == mode);
    fitToWidth();
}

void BrowseTabBar::setComposersShown(bool shown)
{
    m_composersShown = shown;
    fitToWidth();
}

void BrowseTabBar::setFilterChip(const std::optional<AlbumFilter> &filter)
{
    if (filter) {
        m_chipSymbol->setSymbol(filter->chipSymbol());
        m_chipText->setText(filter->chipText());
    }
    m_chip->setVisible(filter.has_value());
    fitToWidth();
}

void BrowseTabBar::setCaption(const QString &caption)
{
    m_caption->setText(caption);
    fitToWidth();
}

QString BrowseTabBar::chipText() const
{
    return m_chipText->text();
}

QString BrowseTabBar::caption() const
{
    return m_caption->text();
}
