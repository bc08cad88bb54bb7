/*
 * Lays out one DR database entry as a padded column of up to three lines and paints its background
 * from the entry's DR against the user's. The constructor always builds the title and source
 * lines, and builds the pressing line only when label, catalogue number or country has text;
 * m_pressingLine records that choice for hasPressingLine. tint is worked out again from the stored
 * entry and myDR on every paint, so the row keeps no colour state.
 */
#include "ui/editions/LoudnessWarRow.h"

#include "platform/TextStyles.h"
#include "ui/editions/LoudnessWarParts.h"
#include "ui/kit/BareLayouts.h"
#include "ui/kit/ChipLabel.h"
#include "ui/kit/TextLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int horizontalPadding = 16;
constexpr int verticalPadding = 6;

// A text of the web page, shown as written (never as markup).
TextLabel *pageText(const QString &text, SystemColor color, const char *name, QWidget *parent,
                    TextStyles::FontOptions options = {})
{
    TextLabel *label = TextLabel::plain(text, TextStyle::Caption2, options, color, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

} // namespace

LoudnessWarRow::LoudnessWarRow(const LoudnessWarEntry &entry, int myDR, QWidget *parent)
    : QWidget(parent), m_entry(entry), m_myDR(myDR)
{
    setObjectName(QStringLiteral("loudnessWarRow"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(horizontalPadding, verticalPadding, horizontalPadding, verticalPadding);
    column->setSpacing(3);
    column->addWidget(buildTitleLine());
    column->addWidget(buildSourceLine());
    // An entry whose details are not yet known has none of the three, so m_pressingLine stays
    // null.
    if (!m_entry.label.isEmpty() || !m_entry.catalogNumber.isEmpty() || !m_entry.country.isEmpty()) {
        m_pressingLine = buildPressingLine();
        column->addWidget(m_pressingLine);
    }
}

SystemColor LoudnessWarRow::codecColor(const QString &codec)
{
    // A case-blind substring test: "FLAC (Lossless)" gives blue, while "MP3 320" and an empty
    // codec give orange.
    return codec.toLower().contains(QLatin1String("lossless")) ? SystemColor::Blue : SystemColor::Orange;
}

QColor LoudnessWarRow::tint() const
{
    // A myDR below 1 means the user's copy has no DR, so there is nothing to compare and the row
    // stays clear.
    if (m_myDR < 1)
        return {};
    const LoudnessWarParts::Comparison comparison = LoudnessWarParts::compare(m_entry.drAvg, m_myDR);
    // A lower entry is left clear here instead of taking the red that LoudnessWarParts::tint has
    // for Lower.
    if (comparison == LoudnessWarParts::Comparison::Lower)
        return {};
    return LoudnessWarParts::tint(comparison, palette());
}

QWidget *LoudnessWarRow::buildTitleLine()
{
    auto *line = new QWidget(this);
    QHBoxLayout *row = bareRow(line, 6);
    row->addWidget(LoudnessWarParts::entryTitle(m_entry, TextStyle::Callout, line));
    // The stretch pushes the DR and its range to the right edge and leaves the spare width to the
    // title.
    row->addStretch(1);
    TextLabel *dr = LoudnessWarParts::drText(m_entry.drAvg, TextStyle::Caption, line);
    dr->setObjectName(QStringLiteral("entryDR"));
    row->addWidget(dr);
    // The range uses an en dash: drMin 9 and drMax 14 give "(9–14)".
    const QString range = QStringLiteral("(%1\u2013%2)").arg(m_entry.drMin).arg(m_entry.drMax);
    auto *rangeText =
        new TextLabel(range, TextStyle::Caption2, TextStyles::Monospaced, SystemColor::Tertiary, line);
    rangeText->setObjectName(QStringLiteral("entryRange"));
    row->addWidget(rangeText);
    return line;
}

QWidget *LoudnessWarRow::buildSourceLine()
{
    auto *line = new QWidget(this);
    QHBoxLayout *row = bareRow(line, 6);
    if (!m_entry.codec.isEmpty()) {
        const ChipLabel::Look look{
            TextStyles::font(TextStyle::Caption2, TextStyles::Monospaced | TextStyles::Bold),
            codecColor(m_entry.codec),
            0.15,
            5,
            1,
            3};
        auto *codec = new ChipLabel(m_entry.codec, look, line);
        codec->setObjectName(QStringLiteral("codec"));
        row->addWidget(codec);
    }
    // Source and year are added only when the page gave them, so a missing part leaves no gap.
    if (!m_entry.source.isEmpty())
        row->addWidget(pageText(m_entry.source, SystemColor::Secondary, "source", line));
    if (!m_entry.year.isEmpty())
        row->addWidget(pageText(m_entry.year, SystemColor::Tertiary, "year", line));
    row->addStretch(1);
    return line;
}

QWidget *LoudnessWarRow::buildPressingLine()
{
    auto *line = new QWidget(this);
    line->setObjectName(QStringLiteral("pressing"));
    QHBoxLayout *row = bareRow(line, 8);
    if (!m_entry.label.isEmpty()) {
        // Label and its value share their own tighter row (spacing 3), so they read as a pair
        // inside the line's wider spacing of 8.
        auto *pair = new QWidget(line);
        QHBoxLayout *labelRow = bareRow(pair, 3);
        labelRow->addWidget(
            new TextLabel(QStringLiteral("Label"), TextStyle::Caption2, {}, SystemColor::Tertiary, pair));
        labelRow->addWidget(pageText(m_entry.label, SystemColor::Secondary, "label", pair));
        row->addWidget(pair);
    }
    if (!m_entry.catalogNumber.isEmpty())
        row->addWidget(pageText(m_entry.catalogNumber, SystemColor::Secondary, "catalogNumber", line,
                                TextStyles::Monospaced));
    if (!m_entry.country.isEmpty())
        row->addWidget(pageText(m_entry.country, SystemColor::Secondary, "country", line));
    row->addStretch(1);
    return line;
}

void LoudnessWarRow::paintEvent(QPaintEvent *)
{
    const QColor color = tint();
    // An invalid colour from tint leaves the row unpainted.
    if (!color.isValid())
        return;
    QPainter painter(this);
    painter.fillRect(rect(), color);
}
