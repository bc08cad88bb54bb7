/*
 * Shows one configuration's path and a grid of its health checks; setConf is the only way in. Each
 * call empties the grid and builds it again from MPDConfHealth::checks in the order returned, one
 * grid row per check, so nothing from an earlier configuration stays.
 */
#include "ui/settings/MpdConfSection.h"

#include "core/MPDConf.h"
#include "core/MPDConfHealth.h"
#include "ui/kit/BareLayouts.h"
#include "ui/kit/OneLineLabel.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/kit/TextLabel.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace {

// Fixed width of the label column, so the details start at the same place on every row.
constexpr int kLabelWidth = 170;

} // namespace

MpdConfSection::MpdConfSection(QWidget *parent) : QWidget(parent)
{
    auto *column = bareColumn(this, 8);
    m_path = new TextLabel({}, TextStyle::Caption, TextStyles::Monospaced, SystemColor::Secondary);
    m_path->setObjectName(QStringLiteral("mpdConfPath"));
    m_path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_path->setWordWrap(true);
    column->addWidget(m_path);
    m_grid = new QGridLayout;
    m_grid->setHorizontalSpacing(12);
    m_grid->setVerticalSpacing(4);
    // Only the detail column takes spare width; the mark and label columns keep their sizes.
    m_grid->setColumnStretch(2, 1);
    column->addLayout(m_grid);
}

void MpdConfSection::setConf(const MPDConf &conf)
{
    m_path->setText(conf.confPath.value_or(QString()));
    m_path->setVisible(conf.confPath.has_value());
    // takeAt(0) until it returns null removes every item; the item's widget is deleted with it,
    // and deleting a null widget does nothing.
    while (QLayoutItem *item = m_grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<MPDConfHealth::Check> checks = MPDConfHealth::checks(conf);
    for (int row = 0; row < checks.size(); ++row)
        healthRow(m_grid, row, checks[row].label, checks[row].passes, checks[row].detail);
}

void MpdConfSection::healthRow(QGridLayout *grid, int row, const QString &label, bool ok,
                               const QString &detail)
{
    auto *mark = new SymbolLabel(ok ? QStringLiteral("checkmark.circle.fill")
                                    : QStringLiteral("exclamationmark.triangle.fill"),
                                 TextStyle::Caption);
    mark->setColor(ok ? SystemColor::Green : SystemColor::Orange);
    // Each row's object names end in the check's label, so two checks with the same label would
    // share names.
    mark->setObjectName(QStringLiteral("healthMark_") + label);
    grid->addWidget(mark, row, 0, Qt::AlignLeading | Qt::AlignVCenter);

    auto *name = new TextLabel(label, TextStyle::Caption, TextStyles::Monospaced, SystemColor::Secondary);
    name->setObjectName(QStringLiteral("healthLabel_") + label);
    name->setFixedWidth(kLabelWidth);
    name->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    grid->addWidget(name, row, 1);

    auto *text =
        new OneLineLabel(detail, TextStyle::Caption, {}, ok ? SystemColor::Secondary : SystemColor::Orange);
    text->setObjectName(QStringLiteral("healthDetail_") + label);
    grid->addWidget(text, row, 2);
}
