#include "ui/window/BrowseTabBar.h"

#include "ui/kit/SymbolButton.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/kit/TextLabel.h"
#include "ui/window/BrowseTabButton.h"

#include <QHBoxLayout>

BrowseTabBar::BrowseTabBar(QWidget *parent)
    : MaterialBackground(parent)
{
    setObjectName(QStringLiteral("browseTabBar"));
    // Narrow windows clip the row at its right end instead of growing the window.
    setMinimumWidth(1);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 6, 16, 6);
    row->setSpacing(12);

    auto *tabs = new QHBoxLayout;
    tabs->setSpacing(2);
    for (BrowseMode mode : BrowseModes::allCases()) {
        auto *button = new BrowseTabButton(mode, this);
        connect(button, &QAbstractButton::clicked, this, [this, mode] { Q_EMIT modeClicked(mode); });
        m_buttons.insert(mode, button);
        tabs->addWidget(button);
    }
    row->addLayout(tabs);

    m_chip = makeChip();
    m_chip->hide();
    row->addWidget(m_chip);
    row->addStretch(1);

    m_caption = new TextLabel({}, TextStyle::Caption2, {}, SystemColor::Tertiary, this);
    m_caption->setObjectName(QStringLiteral("libraryCaption"));
    row->addWidget(m_caption);

    setSelectedMode(BrowseMode::Home);
}

QWidget *BrowseTabBar::makeChip()
{
    auto *chip = new QWidget(this);
    chip->setObjectName(QStringLiteral("filterChip"));
    auto *layout = new QHBoxLayout(chip);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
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
}

void BrowseTabBar::setCaption(const QString &caption)
{
    m_caption->setText(caption);
}

QString BrowseTabBar::chipText() const
{
    return m_chipText->text();
}

QString BrowseTabBar::caption() const
{
    return m_caption->text();
}
