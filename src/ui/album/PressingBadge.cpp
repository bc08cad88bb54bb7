/*
 * Builds the certified-pressing panel for the album header and puts it in, or takes it out of, its
 * slot. The constructor lays out a column from the PressingInfo and adds each text only when its
 * value is non-empty. When there is more to show, it adds a divider and labelled rows made by
 * pressingDetail. showIn looks up the album folder's pressing through currentPressing and replaces
 * the slot's badge only when the pressing differs from the one shown.
 */
#include "ui/album/PressingBadge.h"

#include "services/PressingStore.h"
#include "ui/album/AlbumActionRow.h"
#include "ui/kit/BareLayouts.h"
#include "ui/kit/Divider.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/kit/TextLabel.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QVBoxLayout>

namespace {

constexpr int kLabelColumnWidth = 78;
const QString kMiddleDot = QStringLiteral("\u00B7");

TextLabel *text(const QString &value, TextStyle style, TextStyles::FontOptions options, SystemColor color,
                const char *name, QWidget *parent)
{
    auto *label = new TextLabel(value, style, options, color, parent);
    label->setObjectName(QLatin1String(name));
    // Plain text keeps values such as labels and catalogue numbers from being read as rich-text
    // markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Each call appends a row with 6 px spacing at the bottom of the column, so rows appear in call
// order.
QHBoxLayout *row(QVBoxLayout *column)
{
    auto *line = bareRow(6);
    column->addLayout(line);
    return line;
}

} // namespace

PressingBadge::PressingBadge(const PressingInfo &info, QWidget *parent)
    : RoundedPanel(SystemColor::Green, 0.1, 8, parent), m_info(info)
{
    setObjectName(QStringLiteral("pressingBadge"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(6);

    QHBoxLayout *first = row(column);
    auto *seal = new SymbolLabel(QStringLiteral("checkmark.seal.fill"), TextStyle::Caption, this);
    seal->setObjectName(QStringLiteral("seal"));
    seal->setColor(SystemColor::Green);
    first->addWidget(seal, 0, Qt::AlignVCenter);
    if (!info.label.isEmpty())
        first->addWidget(text(info.label, TextStyle::Caption, TextStyles::Bold, SystemColor::Primary,
                              "pressingLabel", this));
    if (!info.country.isEmpty()) {
        // The dot goes with the country, not the label, so with no label the line reads seal, dot,
        // country.
        first->addWidget(text(kMiddleDot, TextStyle::Caption, {}, SystemColor::Tertiary, "countryDot", this));
        first->addWidget(
            text(info.country, TextStyle::Caption, {}, SystemColor::Secondary, "pressingCountry", this));
    }
    // The trailing stretch packs the items against the leading edge instead of spreading them
    // across the width.
    first->addStretch(1);

    // This row is added even when the catalogue number and the year are both empty.
    QHBoxLayout *second = row(column);
    if (!info.catalogNumber.isEmpty())
        second->addWidget(text(info.catalogNumber, TextStyle::Caption2, TextStyles::Monospaced,
                               SystemColor::Secondary, "pressingCatalog", this));
    if (!info.year.isEmpty()) {
        second->addWidget(text(kMiddleDot, TextStyle::Caption2, {}, SystemColor::Tertiary, "yearDot", this));
        second->addWidget(
            text(info.year, TextStyle::Caption2, {}, SystemColor::Secondary, "pressingYear", this));
    }
    second->addStretch(1);

    // Example: formats ["Vinyl", "LP"] give "Vinyl, LP". An empty list gives an empty string, and
    // then no line is added.
    const QString formats = info.formats.join(QStringLiteral(", "));
    if (!formats.isEmpty())
        column->addWidget(
            text(formats, TextStyle::Caption2, {}, SystemColor::Secondary, "pressingFormats", this));

    // Without detailed info and without a mastering engineer, the badge ends after the formats
    // line with no divider.
    if (!info.hasDetailedInfo() && info.masteringEngineer.isEmpty())
        return;
    auto *divider = new Divider(this);
    divider->setObjectName(QStringLiteral("pressingDivider"));
    column->addSpacing(2);
    column->addWidget(divider);
    column->addSpacing(2);
    // The table's order is the display order. Its pointers refer into info, which outlives the
    // loop.
    const std::pair<const char *, const QString *> details[] = {
        {"Mastered by", &info.masteringEngineer},
        {"Cut by", &info.cutBy},
        {"Pressed at", &info.pressedAt},
        {"Recorded at", &info.recordedAt},
        {"Mixed at", &info.mixedAt},
        {"Matrix", &info.matrixRunout},
    };
    for (const auto &[label, value] : details) {
        if (!value->isEmpty())
            column->addWidget(
                pressingDetail(QLatin1String(label), *value, value == &info.matrixRunout, this));
    }
}

QWidget *PressingBadge::pressingDetail(const QString &label, const QString &value, bool monospaced,
                                       QWidget *parent)
{
    auto *detail = new QWidget(parent);
    // The label becomes part of the object name, for example "detail:Cut by", so each detail row
    // can be found by name.
    detail->setObjectName(QStringLiteral("detail:") + label);
    auto *line = bareRow(detail, 6);
    TextLabel *name = text(label, TextStyle::Caption2, {}, SystemColor::Tertiary, "detailLabel", detail);
    // The fixed width lines every value up in one column, whatever the label's length.
    name->setFixedWidth(kLabelColumnWidth);
    name->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    line->addWidget(name, 0, Qt::AlignTop);
    TextLabel *shown =
        text(value, TextStyle::Caption2, monospaced ? TextStyles::Monospaced : TextStyles::FontOptions{},
             SystemColor::Secondary, "detailValue", detail);
    // Wrapping with stretch 1 lets a long value take extra lines. Top alignment keeps the label
    // level with the value's first line.
    shown->setWordWrap(true);
    shown->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    line->addWidget(shown, 1, Qt::AlignTop);
    return detail;
}

std::optional<PressingInfo> PressingBadge::currentPressing(const Album &album)
{
    return PressingStore::shared()->get(AlbumActionRow::folderPathOf(album));
}

void PressingBadge::showIn(QWidget *slot, const Album &album)
{
    const std::optional<PressingInfo> pressing = currentPressing(album);
    // Only a direct child of the slot counts as the badge that is shown.
    PressingBadge *shown = slot->findChild<PressingBadge *>(QString(), Qt::FindDirectChildrenOnly);
    // When the pressing is the same, the existing badge stays, so repeated calls from the page
    // cost no rebuild.
    if (shown && pressing && shown->info() == *pressing)
        return;
    // The old badge is deleted before a new one is added, so the slot never holds two. With no
    // pressing the slot is left empty and hidden.
    delete shown;
    if (pressing)
        slot->layout()->addWidget(new PressingBadge(*pressing, slot));
    slot->setVisible(pressing.has_value());
}
