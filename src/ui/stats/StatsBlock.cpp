/*
 * Base for the stats blocks: a vertical column with an optional headline title as its first item,
 * and a rounded material background painted behind it. m_fixedChildren counts that title, so
 * clearRows removes only the rows and dividers that addRows put after it.
 */
#include "ui/stats/StatsBlock.h"

#include "platform/TextStyles.h"
#include "ui/kit/Divider.h"
#include "ui/kit/MaterialBackground.h"
#include "ui/kit/TextLabel.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr qreal kCornerRadius = 12;

} // namespace

StatsBlock::StatsBlock(const QString &title, int inset, QWidget *parent) : QWidget(parent)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(inset, inset, inset, inset);
    m_column->setSpacing(8);
    m_column->setAlignment(Qt::AlignTop);
    // Without a title m_fixedChildren stays 0, and clearRows then empties the whole column.
    if (title.isEmpty())
        return;
    auto *heading = new TextLabel(title, TextStyle::Headline, {}, SystemColor::Primary, this);
    heading->setObjectName(QStringLiteral("blockTitle"));
    m_column->addWidget(heading);
    m_fixedChildren = 1;
}

void StatsBlock::addRows(const QList<QWidget *> &rows, int dividerIndent)
{
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i > 0) {
            // Dividers go only between rows, so three rows get two dividers.
            QWidget *divider = Divider::indented(dividerIndent);
            divider->setObjectName(QStringLiteral("divider"));
            m_column->addWidget(divider);
        }
        m_column->addWidget(rows.at(i));
    }
}

void StatsBlock::clearRows()
{
    while (m_column->count() > m_fixedChildren) {
        // Taking the item at the same index each time walks through the rows as the column
        // shrinks.
        QLayoutItem *item = m_column->takeAt(m_fixedChildren);
        if (QWidget *widget = item->widget()) {
            // Hidden at once but deleted later, so the widget disappears now and still survives
            // any event in progress that uses it.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt hands the layout item to the caller, so the item is deleted here as well.
        delete item;
    }
}

void StatsBlock::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    MaterialBackground::paintRounded(painter, QRectF(rect()), kCornerRadius, palette());
}
