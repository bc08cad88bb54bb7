/*
 * Checks that labels are tall enough to draw the accents over and under their letters without
 * clipping. Each row combines one of three label kinds, one of four style and weight choices, and
 * a scale of 1 or 2. The label is drawn alone at its size hint height and at its minimum size hint
 * height. The number of inked pixel rows is then compared with the same text drawn whole in the
 * same font. A second test puts a OneLineLabel in an area nine pixels taller than it asks for and
 * repeats the comparison for top, centred and bottom alignment.
 */
#include "support/TestEnvironment.h"
#include "support/TextInk.h"
#include "ui/kit/LineLimitedLabel.h"
#include "ui/kit/OneLineLabel.h"

#include <memory>

namespace {

// Selects which label class labelFor builds.
enum class Kind { Plain, OneLine, Limited };

struct LineRow {
    QString text;
    TextStyle style = TextStyle::Body;
    TextStyles::FontOptions options{};
    Kind kind = Kind::Plain; // a TextLabel, a OneLineLabel or a LineLimitedLabel of two lines
    // The scale handed to the drawing helpers; the data uses 1 and 2.
    qreal ratio = 1;
};

// Builds the label that matches row.kind. Kind::Limited leaves the switch and falls through to the
// last return, so a limited label always gets a two-line limit.
std::unique_ptr<TextLabel> labelFor(const LineRow &row)
{
    switch (row.kind) {
    case Kind::Plain:
        return std::make_unique<TextLabel>(row.text, row.style, row.options);
    case Kind::OneLine:
        return std::make_unique<OneLineLabel>(row.text, row.style, row.options);
    case Kind::Limited:
        break;
    }
    return std::make_unique<LineLimitedLabel>(row.text, 2, row.style, row.options);
}

// The first line as the label draws it.
QString firstLine(const TextLabel &label)
{
    // The limited label is tried first. value(0) yields an empty string when no lines are shown,
    // so the comparison in the test fails instead of crashing.
    if (const auto *limited = qobject_cast<const LineLimitedLabel *>(&label))
        return limited->shownLines().value(0);
    if (const auto *oneLine = qobject_cast<const OneLineLabel *>(&label))
        return oneLine->shownText();
    return label.text();
}

} // namespace

Q_DECLARE_METATYPE(LineRow)

class LineRoomTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aLineIsAsTallAsItsAccentedCapitals_data()
    {
        QTest::addColumn<LineRow>("row");
        // Every label kind and style is run at both scales, 4 × 3 × 2 = 24 rows.
        for (const qreal ratio : {1.0, 2.0}) {
            const QByteArray scale = ratio == 1 ? ", scale 1" : ", scale 2";
            for (const Kind kind : {Kind::Plain, Kind::OneLine, Kind::Limited}) {
                const QByteArray name = kind == Kind::Plain     ? "plain label"
                                        : kind == Kind::OneLine ? "one line"
                                                                : "wrapped title";
                QTest::newRow(name + " in the headline style" + scale)
                    << LineRow{QStringLiteral("Ísbrú"), TextStyle::Headline, {}, kind, ratio};
                QTest::newRow(name + " in the caption style" + scale)
                    << LineRow{QStringLiteral("Élan Åland"), TextStyle::Caption, {}, kind, ratio};
                QTest::newRow(name + ", semibold body" + scale)
                    << LineRow{QStringLiteral("Ísbrú"), TextStyle::Body, TextStyles::Semibold, kind, ratio};
                QTest::newRow(name + ", large bold title" + scale) << LineRow{
                    QStringLiteral("Ñandú Élan"), TextStyle::LargeTitle, TextStyles::Bold, kind, ratio};
            }
        }
    }
    // At the height it asks for, and at its smallest, a label inks every row of its text's accents.
    void aLineIsAsTallAsItsAccentedCapitals()
    {
        QFETCH(LineRow, row);
        std::unique_ptr<TextLabel> label = labelFor(row);
        // Twenty pixels of slack over the text's advance keep the text on one line, so only the
        // height is under test; the zero height is never used.
        const QSize wide(QFontMetrics(label->font()).horizontalAdvance(row.text) + 20, 0);
        // Checks the preferred height first and then the smallest height, where clipping would
        // show first.
        for (const int height : {label->sizeHint().height(), label->minimumSizeHint().height()}) {
            label->resize(wide.width(), height);
            // The first line must be the whole text and not cut, or the ink comparison would
            // measure different strings.
            QCOMPARE(firstLine(*label), row.text);
            const test::InkRows drawn = test::inkRows(test::drawnAlone(label.get(), row.ratio));
            const test::InkRows whole = test::inkRows(test::drawnWhole(row.text, label->font(), row.ratio));
            // Matching counts of inked rows mean that no accent row was lost above or below the
            // label's area.
            QVERIFY2(drawn.count() == whole.count(),
                     qPrintable(QStringLiteral("%1 of %2 rows inked at height %3")
                                    .arg(drawn.count())
                                    .arg(whole.count())
                                    .arg(height)));
        }
    }

    // A line placed in a taller area keeps its accents inside it, whatever its vertical alignment.
    void aLineKeepsItsAccentsInsideItsArea_data()
    {
        QTest::addColumn<int>("alignment");
        QTest::newRow("top") << int(Qt::AlignTop);
        QTest::newRow("centred") << int(Qt::AlignVCenter);
        QTest::newRow("bottom") << int(Qt::AlignBottom);
    }
    void aLineKeepsItsAccentsInsideItsArea()
    {
        QFETCH(int, alignment);
        OneLineLabel label(QStringLiteral("Ísbrú"), TextStyle::Headline);
        label.setAlignment(Qt::AlignLeft | Qt::Alignment(alignment));
        // Nine spare pixels let the alignment move the line within the area.
        label.resize(label.sizeHint() + QSize(0, 9));
        // Drawn at scale 2, where a clipped accent row is harder to miss.
        const test::InkRows drawn = test::inkRows(test::drawnAlone(&label, 2));
        const test::InkRows whole = test::inkRows(test::drawnWhole(label.text(), label.font(), 2));
        QCOMPARE(drawn.count(), whole.count());
    }
};

QUENLARK_TEST_MAIN(LineRoomTest)
#include "tst_lineroom.moc"
