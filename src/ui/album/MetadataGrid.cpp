/*
 * Lays out album facts in a two-column QGridLayout and rebuilds every row from m_facts whenever
 * setFacts receives a different list. makeValue builds each row's value cell: a credit list, a DR
 * figure with its bar, a link or plain text. Each cell is named after its row, so valueWidget can
 * find it among the direct children.
 */
#include "ui/album/MetadataGrid.h"

#include "ui/album/CreditLinks.h"
#include "ui/kit/BareLayouts.h"
#include "ui/kit/ClickableText.h"
#include "ui/kit/DRBar.h"
#include "ui/kit/DisplayRules.h"
#include "ui/kit/TextLabel.h"

#include <QGridLayout>
#include <QHBoxLayout>

using AlbumFacts::Fact;
using AlbumFacts::Row;

namespace {

QString objectNameFor(Row row)
{
    // Example: a row titled "Dynamic Range" gives "factDynamicRange".
    return QStringLiteral("fact") + AlbumFacts::rowTitle(row).remove(QLatin1Char(' '));
}

TextStyles::FontOptions valueOptions(Row row)
{
    // Format and catalog values use a monospaced font; every other row uses the default.
    return row == Row::Format || row == Row::Catalog ? TextStyles::Monospaced : TextStyles::FontOptions{};
}

} // namespace

MetadataGrid::MetadataGrid(Links links, QWidget *parent)
    : QWidget(parent), m_links(std::move(links)), m_grid(new QGridLayout(this))
{
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(16);
    m_grid->setVerticalSpacing(4);
    m_grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void MetadataGrid::setFacts(const QList<Fact> &facts)
{
    if (facts == m_facts)
        return;
    m_facts = facts;
    rebuild();
}

QWidget *MetadataGrid::valueWidget(Row row) const
{
    return findChild<QWidget *>(objectNameFor(row), Qt::FindDirectChildrenOnly);
}

void MetadataGrid::rebuild()
{
    // Calling takeAt(0) until it returns null empties the grid. The widget is deleted along with
    // the item, since deleting a layout item alone leaves its widget alive.
    while (QLayoutItem *item = m_grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (qsizetype i = 0; i < m_facts.size(); ++i) {
        const Fact &fact = m_facts.at(i);
        auto *caption = new TextLabel(AlbumFacts::rowTitle(fact.row), TextStyle::Caption, {},
                                      SystemColor::Tertiary, this);
        m_grid->addWidget(caption, int(i), 0, Qt::AlignLeft | Qt::AlignTop);
        QWidget *value = makeValue(fact);
        value->setObjectName(objectNameFor(fact.row));
        m_grid->addWidget(value, int(i), 1, Qt::AlignLeft | Qt::AlignTop);
    }
    m_grid->setColumnStretch(1, 1);
}

QWidget *MetadataGrid::makeValue(const Fact &fact)
{
    // Credits come before the row kind: any fact with names becomes a CreditLinks, which is plain
    // text when onSelectProducer is empty.
    if (!fact.credits.isEmpty())
        return new CreditLinks(fact.credits, m_links.onSelectProducer, this);

    if (fact.row == Row::DynamicRange) {
        auto *cell = new QWidget(this);
        auto *row = bareRow(cell, 4);
        // The DR value is truncated to an int, so 11.7 gives 11, and that integer picks both the
        // colour and the bar.
        const int dr = int(fact.dr);
        row->addWidget(new TextLabel(fact.value, TextStyle::Caption,
                                     TextStyles::Bold | TextStyles::Monospaced, DisplayRules::drColor(dr),
                                     cell),
                       0, Qt::AlignVCenter);
        auto *bar = new DRBar(dr, cell);
        bar->setFixedSize(60, 6);
        row->addWidget(bar, 0, Qt::AlignVCenter);
        return cell;
    }

    std::function<void(const QString &)> link;
    if (fact.row == Row::Format)
        link = m_links.onSelectFormat;
    else if (fact.row == Row::Label)
        link = m_links.onSelectLabel;
    else if (fact.row == Row::Country)
        link = m_links.onSelectCountry;
    // Rows other than Format, Label and Country, or rows whose request is empty, become plain
    // text.
    if (!link) {
        auto *text = new TextLabel(fact.value, TextStyle::Caption, valueOptions(fact.row),
                                   SystemColor::Secondary, this);
        text->setTextFormat(Qt::PlainText);
        return text;
    }
    auto *button = new ClickableText(fact.value, TextStyle::Caption, valueOptions(fact.row),
                                     SystemColor::Secondary, this);
    // The lambda holds its own copy of the request and of the value text.
    connect(button, &QAbstractButton::clicked, this, [link, value = fact.value] { link(value); });
    return button;
}
