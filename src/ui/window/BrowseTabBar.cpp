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
#include <cstdlib>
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
    m_scrollBack->setToolTip(tr("Show earlier tabs"));
    m_scrollOn->setToolTip(tr("Show later tabs"));
    connect(m_scrollBack, &QAbstractButton::clicked, this, [this] { scrollBy(-1); });
    connect(m_scrollOn, &QAbstractButton::clicked, this, [this] { scrollBy(1); });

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
    // The wheel over the tabs or over the arrows beside them.
    m_tabs->installEventFilter(this);
    strip->installEventFilter(this);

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
    // A selected tab in view stays in view when the strip narrows; one scrolled away stays away.
    if (const std::optional<BrowseMode> selected = selectedMode(); selected && inView(button(*selected)))
        m_revealSelected = true;
    fitToWidth();
}

void BrowseTabBar::showEvent(QShowEvent *event)
{
    MaterialBackground::showEvent(event);
    fitToWidth();
}

bool BrowseTabBar::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_tabs || watched == m_tabStrip) && event->type() == QEvent::Wheel)
        return scrollByWheel(*static_cast<QWheelEvent *>(event));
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
    m_scrolling = isVisible() && allTabs + chip > available;
    m_scrollBack->setVisible(m_scrolling);
    m_scrollOn->setVisible(m_scrolling);

    qsizetype first = 0;
    qsizetype count = tabs.size();
    if (m_scrolling) {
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
        if (const qsizetype index = selectedIndex(tabs); m_revealSelected && index >= 0) {
            if (index < first)
                first = index;
            while (first < index && first + fitting(first) <= index)
                ++first;
        }
        count = fitting(first);
        m_tabStrip->setFixedWidth(std::max(arrows + 1, available - chip));
    } else {
        m_tabStrip->setFixedWidth(allTabs);
        forgetWheelTurn();
    }
    // While the bar is hidden it cannot tell what will be in view: the strip keeps its place, and a newly
    // selected tab waits to be brought in.
    if (isVisible()) {
        m_revealSelected = false;
        m_firstTab = int(first);
    }
    for (BrowseTabButton *button : std::as_const(m_buttons)) {
        const qsizetype index = tabs.indexOf(button);
        button->setVisible(index >= first && index < first + count);
    }
    m_scrollBack->setEnabled(first > 0);
    m_scrollOn->setEnabled(first + count < tabs.size());
}

bool BrowseTabBar::inView(const BrowseTabButton *tab)
{
    return !tab->isHidden();
}

qsizetype BrowseTabBar::selectedIndex(const QList<BrowseTabButton *> &tabs)
{
    const auto selected = std::find_if(tabs.cbegin(), tabs.cend(),
                                       [](const BrowseTabButton *tab) { return tab->isSelected(); });
    return selected == tabs.cend() ? -1 : selected - tabs.cbegin();
}

bool BrowseTabBar::scrollBy(int steps)
{
    // Only the tabs in view change; the selection stays where the user's last click put it.
    if (!m_scrolling || steps == 0)
        return false;
    const int before = m_firstTab;
    m_firstTab = std::max(0, m_firstTab + steps);
    fitToWidth();
    return m_firstTab != before;
}

bool BrowseTabBar::scrollByWheel(const QWheelEvent &wheel)
{
    if (!m_scrolling) {
        forgetWheelTurn();
        return false;
    }
    if (wheel.phase() == Qt::ScrollBegin)
        forgetWheelTurn();
    // Either direction of the wheel scrolls the strip, whichever the hand turns more.
    const auto dominant = [](QPoint delta) {
        return std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
    };
    // A turn against what is left of the last one starts afresh.
    const auto add = [](int &turned, int turn) {
        if ((turned > 0 && turn < 0) || (turned < 0 && turn > 0))
            turned = 0;
        turned += turn;
    };
    if (const QPoint pixels = wheel.pixelDelta(); !pixels.isNull()) {
        // A touchpad moves the strip a tab when the fingers have moved as far as that tab is wide: the
        // first tab in view going out, or the one before it coming in.
        m_wheelAngle = 0;
        add(m_wheelPixels, dominant(pixels));
        const QList<BrowseTabButton *> tabs = presentTabs();
        const int spacing = m_tabs->layout()->spacing();
        while (m_wheelPixels != 0) {
            const bool back = m_wheelPixels > 0;
            const qsizetype passing = back ? m_firstTab - 1 : m_firstTab;
            if (passing < 0 || passing >= tabs.size())
                break;
            const int width = tabs.at(passing)->sizeHint().width() + spacing;
            if (std::abs(m_wheelPixels) < width)
                break;
            if (!scrollBy(back ? -1 : 1))
                break;
            m_wheelPixels += back ? -width : width;
        }
    } else {
        // A wheel moves it a tab for each whole notch; a smooth wheel's small turns add up to one.
        m_wheelPixels = 0;
        add(m_wheelAngle, dominant(wheel.angleDelta()));
        const int notches = m_wheelAngle / QWheelEvent::DefaultDeltasPerStep;
        m_wheelAngle -= notches * QWheelEvent::DefaultDeltasPerStep;
        if (notches != 0 && !scrollBy(-notches))
            forgetWheelTurn();
    }
    return true;
}

void BrowseTabBar::forgetWheelTurn()
{
    m_wheelAngle = 0;
    m_wheelPixels = 0;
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
    if (selectedMode() != mode)
        m_revealSelected = true;
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it)
        it.value()->setSelected(it.key() == mode);
    fitToWidth();
}

std::optional<BrowseMode> BrowseTabBar::selectedMode() const
{
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it) {
        if (it.value()->isSelected())
            return it.key();
    }
    return std::nullopt;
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
