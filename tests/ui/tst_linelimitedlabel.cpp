/*
 * Checks how a LineLimitedLabel wraps its text, where it stops, and how tall it reports itself.
 * Each data row sets the label's width from the advance of a reference text, resizes the label to
 * heightForWidth at that width, and then compares the shown lines, the cut flag and the unchanged
 * full text. It also checks the height: the number of lines times the line spacing, plus the extra
 * ascent from LineRoom. A second test checks that a very long text never pushes the height past
 * the line limit, at any width.
 */
#include "support/TestEnvironment.h"
#include "ui/kit/LineLimitedLabel.h"
#include "ui/kit/LineRoom.h"

#include <QFontMetrics>

namespace {

// One case: the full text, the most lines allowed, and the reference text whose width the label
// takes.
struct LinesRow {
    QString text{};
    int maxLines = 0;
    QString widthOf{};   // the label is as wide as this text
    QStringList lines{}; // when cut, the last one is only how the line begins before its "…"
    bool cut = false;
};

} // namespace

// Lets the QTest data column hold LinesRow values.
Q_DECLARE_METATYPE(LinesRow)

class LineLimitedLabelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void textIsWrappedAndCut_data()
    {
        QTest::addColumn<LinesRow>("row");
        QTest::newRow("fits on one line")
            << LinesRow{"Aurora Fields", 6, "Aurora Fields and more", {"Aurora Fields"}, false};
        QTest::newRow("wrapped at word boundaries within the limit")
            << LinesRow{"northern lights winter", 3, "northern lights", {"northern lights", "winter"}, false};
        // At the width of "northern lights" the text needs three lines, but only two are allowed,
        // so the second line begins "winter lights" and ends in the ellipsis.
        QTest::newRow("cut on the last line allowed") << LinesRow{"northern lights winter lights northern",
                                                                  2,
                                                                  "northern lights",
                                                                  {"northern lights", "winter lights"},
                                                                  true};
        QTest::newRow("line breaks kept") << LinesRow{"one\ntwo", 6, "one two three", {"one", "two"}, false};
        // Three hard lines against a limit of two: "two" is the last shown line and carries the
        // ellipsis.
        QTest::newRow("a line break past the limit cuts")
            << LinesRow{"one\ntwo\nthree", 2, "one two three", {"one", "two"}, true};
    }
    void textIsWrappedAndCut()
    {
        QFETCH(LinesRow, row);
        LineLimitedLabel label(row.text, row.maxLines, TextStyle::Caption);
        const QFontMetrics metrics(label.font());
        // Leaves two pixels beyond the reference text, so that text fits on one line.
        const int width = metrics.horizontalAdvance(row.widthOf) + 2;
        label.resize(width, label.heightForWidth(width));
        QStringList lines = label.shownLines();
        QCOMPARE(lines.size(), row.lines.size());
        // A cut row's expected last line is only a prefix, so it is checked by prefix and ellipsis
        // and then replaced, letting the whole-list comparison below hold.
        if (row.cut) {
            QVERIFY2(lines.last().startsWith(row.lines.last()) && lines.last().endsWith(QChar(0x2026)),
                     qPrintable(lines.last()));
            lines.last() = row.lines.last();
        }
        QCOMPARE(lines, row.lines);
        QCOMPARE(label.isCut(), row.cut);
        // Cutting changes only what is drawn: text() still returns the whole input.
        QCOMPARE(label.text(), row.text);
        // The first line has room above it for accented capitals.
        QCOMPARE(label.heightForWidth(width),
                 int(row.lines.size()) * metrics.lineSpacing() + LineRoom::extraAscent(label.font()));
    }

    // 400 words fill far more than four lines, both at a narrow 60 and a wide 2000 pixels, so the
    // height must stay at the four-line cap both times.
    void neverTallerThanItsLimit()
    {
        LineLimitedLabel label(QStringLiteral("word ").repeated(400), 4, TextStyle::Caption);
        const int limit = 4 * QFontMetrics(label.font()).lineSpacing() + LineRoom::extraAscent(label.font());
        QCOMPARE(label.heightForWidth(60), limit);
        QCOMPARE(label.heightForWidth(2000), limit);
        QVERIFY(label.sizeHint().height() <= limit);
    }
};

QUENLARK_TEST_MAIN(LineLimitedLabelTest)
#include "tst_linelimitedlabel.moc"
