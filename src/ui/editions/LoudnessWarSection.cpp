/*
 * Rebuilds the section's column from scratch each time the page hands it a state. Every widget
 * goes into the column through add, which records it in m_shown so that clear removes exactly
 * those. m_rows and m_dividers index the entry rows and the dividers below them, side by side.
 * replaceRow swaps one row in place, and m_form, which records the form on show, limits it to the
 * entries form.
 */
#include "ui/editions/LoudnessWarSection.h"

#include "services/LoudnessWarService.h"
#include "ui/editions/LoudnessWarParts.h"
#include "ui/editions/LoudnessWarRow.h"
#include "ui/kit/Divider.h"
#include "ui/kit/TextLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr int horizontalPadding = 16;

} // namespace

LoudnessWarSection::LoudnessWarSection(Inputs inputs, QWidget *parent)
    : QWidget(parent), m_inputs(std::move(inputs)), m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("loudnessWarSection"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    // An empty list shows the no-data form until the page's first state arrives.
    showState(false, {});
}

void LoudnessWarSection::showState(bool loading, const QList<LoudnessWarEntry> &entries)
{
    clear();
    if (loading) {
        m_form = Form::Loading;
        add(LoudnessWarParts::loadingLine(this))
            ->setContentsMargins(horizontalPadding, 12, horizontalPadding, 12);
        return;
    }
    if (entries.isEmpty()) {
        m_form = Form::NoData;
        add(LoudnessWarParts::noDataText(this))
            ->setContentsMargins(horizontalPadding, 8, horizontalPadding, 8);
        return;
    }
    m_form = Form::Entries;
    buildEntries(entries);
}

void LoudnessWarSection::buildEntries(const QList<LoudnessWarEntry> &entries)
{
    // For n entries this adds n rows, n−1 divider boxes and a null for the last row, so m_dividers
    // has one slot per row: 3 entries give [box, box, null].
    for (qsizetype i = 0; i < entries.size(); ++i) {
        m_rows.append(
            static_cast<LoudnessWarRow *>(add(new LoudnessWarRow(entries.at(i), m_inputs.myDR, this))));
        if (i + 1 == entries.size()) {
            m_dividers.append(nullptr);
            break;
        }
        auto *box = new QWidget(this);
        box->setObjectName(QStringLiteral("entryDivider"));
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(dividerIndent, 0, 0, 0);
        row->addWidget(new Divider(box));
        m_dividers.append(add(box));
    }
    QWidget *footer =
        LoudnessWarParts::footer(LoudnessWarService::siteName(), m_inputs.artist, m_inputs.title, this);
    add(footer)->setContentsMargins(horizontalPadding, 6, horizontalPadding, 0);
}

void LoudnessWarSection::replaceRow(qsizetype index, const LoudnessWarEntry &entry)
{
    // Does nothing outside the entries form and for an index out of range.
    if (m_form != Form::Entries || index < 0 || index >= m_rows.size())
        return;
    LoudnessWarRow *old = m_rows.at(index);
    auto *row = new LoudnessWarRow(entry, m_inputs.myDR, this);
    delete m_column->replaceWidget(old, row); // the old item, which the layout gives up
    // m_shown must hold the new row in place of the old one, or clear would miss the new row and
    // reach the old one again.
    m_shown.replace(m_shown.indexOf(old), row);
    m_rows.replace(index, row);
    // Hidden at once, because the deferred deletion keeps it alive until the event loop runs.
    old->hide();
    old->deleteLater(); // its title link may be what is being clicked
    row->show();
}

void LoudnessWarSection::clear()
{
    // Each widget is hidden and deleted later rather than at once, so a widget whose signal led
    // here is not destroyed under its caller.
    for (QWidget *widget : std::as_const(m_shown)) {
        m_column->removeWidget(widget);
        widget->hide();
        widget->deleteLater();
    }
    m_shown.clear();
    m_rows.clear();
    m_dividers.clear();
}

QWidget *LoudnessWarSection::add(QWidget *widget)
{
    m_column->addWidget(widget);
    // At once, not after the layout's queued show: a row that arrived is there for whoever looks now.
    widget->show();
    m_shown.append(widget);
    return widget;
}
