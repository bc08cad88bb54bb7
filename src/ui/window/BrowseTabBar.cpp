#include "ui/window/BrowseTabBar.h"

#include "ui/kit/BareLayouts.h"
#include "ui/kit/SymbolButton.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/kit/TextLabel.h"
#include "ui/window/BrowseTabButton.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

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

    m_scrollBack = new SymbolButton(QStringLiteral("chevron.left"), TextStyle::Caption, strip);
    m_scrollBack->setObjectName(QStringLiteral("scrollTabsBack"));
    m_scrollOn = new SymbolButton(QStringLiteral("chevron.right"), TextStyle::Caption, strip);
    m_scrollOn->setObjectName(QStringLiteral("scrollTabsOn"));
    for (SymbolButton *arrow : {m_scrollBack, m_scrollOn}) {
        arrow->setColor(SystemColor::Secondary);
        arrow->setFocusPolicy(Qt::NoFocus);
        arrow->hide();
    }
    connect(m_scrollBack, &QAbstractButton::clicked, this,
            [this] { scrollTabsBy(-m_tabScroller->width() / 2); });
    connect(m_scrollOn, &QAbstractButton::clicked, this,
            [this] { scrollTabsBy(m_tabScroller->width() / 2); });

    m_tabs = new QWidget;
    m_tabs->setObjectName(QStringLiteral("tabs"));
    auto *tabs = bareRow(m_tabs, 2);
    tabs->setSizeConstraint(QLayout::SetFixedSize);
    for (BrowseMode mode : BrowseModes::allCases()) {
        auto *button = new BrowseTabButton(mode, m_tabs);
        connect(button, &QAbstractButton::clicked, this, [this, mode] { Q_EMIT modeClicked(mode); });
        m_buttons.insert(mode, button);
        tabs->addWidget(button);
    }

    m_tabScroller = new QScrollArea(strip);
    m_tabScroller->setObjectName(QStringLiteral("tabViewport"));
    m_tabScroller->setFrameShape(QFrame::NoFrame);
    m_tabScroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tabScroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tabScroller->setWidgetResizable(false);
    m_tabScroller->setWidget(m_tabs);
    m_tabs->setAutoFillBackground(false); // the bar's material shows through, as behind the other parts
    m_tabScroller->viewport()->setAutoFillBackground(false);
    m_tabScroller->setAutoFillBackground(false);
    m_tabScroller->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_tabScroller->setFixedHeight(m_tabs->sizeHint().height());
    m_tabScroller->setMinimumWidth(1);
    m_tabScroller->viewport()->installEventFilter(this);
    m_tabs->installEventFilter(this);
    connect(m_tabScroller->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &BrowseTabBar::updateArrows);
    connect(m_tabScroller->horizontalScrollBar(), &QScrollBar::rangeChanged, this,
            &BrowseTabBar::updateArrows);

    layout->addWidget(m_scrollBack);
    layout->addWidget(m_tabScroller, 1);
    layout->addWidget(m_scrollOn);
    return strip;
}

QWidget *BrowseTabBar::tabViewport() const
{
    return m_tabScroller->viewport();
}

void BrowseTabBar::resizeEvent(QResizeEvent *event)
{
    MaterialBackground::resizeEvent(event);
    fitToWidth();
}

bool BrowseTabBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_tabs && event->type() == QEvent::LayoutRequest)
        QMetaObject::invokeMethod(this, &BrowseTabBar::fitToWidth, Qt::QueuedConnection);
    if (watched == m_tabScroller->viewport() && event->type() == QEvent::Wheel) {
        // Both wheel directions move the tabs sideways.
        const QPoint delta = static_cast<QWheelEvent *>(event)->angleDelta();
        const int steps = qAbs(delta.x()) > qAbs(delta.y()) ? delta.x() : delta.y();
        scrollTabsBy(-steps / 2);
        return true;
    }
    return MaterialBackground::eventFilter(watched, event);
}

void BrowseTabBar::fitToWidth()
{
    const QMargins margins = m_row->contentsMargins();
    const int available = width() - margins.left() - margins.right();
    const int tabs = m_tabs->sizeHint().width();
    const int chip = m_chip->isVisibleTo(this) ? m_chip->sizeHint().width() + m_row->spacing() : 0;
    const int caption = m_caption->sizeHint().width() + m_row->spacing();
    m_caption->setVisible(tabs + chip + caption <= available);
    const bool scrolling = tabs + chip > available;
    m_scrollBack->setVisible(scrolling);
    m_scrollOn->setVisible(scrolling);
    const int stripSpacing = m_tabStrip->layout()->spacing();
    const int arrows = m_scrollBack->sizeHint().width() + m_scrollOn->sizeHint().width() + 2 * stripSpacing;
    m_tabStrip->setFixedWidth(scrolling ? std::max(arrows + 1, available - chip) : tabs);
    // Lay the strip out now, so the selected tab is brought into the viewport as it will be.
    m_row->activate();
    m_tabStrip->layout()->activate();
    for (BrowseTabButton *button : std::as_const(m_buttons)) {
        if (button->isSelected())
            m_tabScroller->ensureWidgetVisible(button, 0, 0);
    }
    updateArrows();
}

void BrowseTabBar::scrollTabsBy(int pixels)
{
    QScrollBar *bar = m_tabScroller->horizontalScrollBar();
    bar->setValue(bar->value() + pixels);
}

void BrowseTabBar::updateArrows()
{
    const QScrollBar *bar = m_tabScroller->horizontalScrollBar();
    m_scrollBack->setEnabled(bar->value() > bar->minimum());
    m_scrollOn->setEnabled(bar->value() < bar->maximum());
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
    m_tabScroller->ensureWidgetVisible(m_buttons.value(mode), 0, 0);
}

void BrowseTabBar::setComposersShown(bool shown)
{
    m_buttons.value(BrowseMode::Composers)->setVisible(shown);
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
