/*
 * Checks FlowLayout in two ways. A table drives its static arrange pass with member sizes, an
 * optional width and a spacing, then compares the frames and overall size it returns. A live
 * widget's labels show the same rules once the layout places them. The cases fix the wrapping
 * rule: members run left to right, a row breaks when the next member would pass the width, rows
 * stack top-aligned, and a member wider than the width is narrowed to it.
 */
#include "support/TestEnvironment.h"
#include "ui/kit/FlowLayout.h"

#include <QLabel>
#include <QTest>

#include <optional>

namespace {

// One table case: the member sizes, the width (none means unbounded), the spacing, and the
// expected frames and overall size.
struct PassRow {
    QList<QSize> sizes;
    std::optional<int> width;
    int spacing = 0;
    QList<QRect> frames;
    QSize size;
};

} // namespace

Q_DECLARE_METATYPE(PassRow)

class TestFlowLayout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void thePass_data()
    {
        QTest::addColumn<PassRow>("row");
        // Even with nothing to place, the given width is reported as is, with zero height.
        QTest::newRow("no members: the width and no height") << PassRow{{}, 120, 6, {}, QSize(120, 0)};
        QTest::newRow("open width: one row, as wide as its members")
            << PassRow{{QSize(50, 10), QSize(70, 14), QSize(40, 8)},
                       std::nullopt,
                       6,
                       {QRect(0, 0, 50, 10), QRect(56, 0, 70, 14), QRect(132, 0, 40, 8)},
                       QSize(172, 14)};
        QTest::newRow("wraps; rows top-aligned, as tall as their tallest")
            << PassRow{{QSize(50, 10), QSize(40, 20), QSize(30, 12)},
                       100,
                       5,
                       {QRect(0, 0, 50, 10), QRect(55, 0, 40, 20), QRect(0, 25, 30, 12)},
                       QSize(100, 37)};
        // 20 fits on the first row. The 150-wide member is cut to 100 on a row of its own at y =
        // 10 + 4 = 14, and the last starts a third row at 14 + 10 + 4 = 28.
        QTest::newRow("a member wider than the width takes a row of its own, narrowed to the width")
            << PassRow{{QSize(20, 10), QSize(150, 10), QSize(20, 10)},
                       100,
                       4,
                       {QRect(0, 0, 20, 10), QRect(0, 14, 100, 10), QRect(0, 28, 20, 10)},
                       QSize(100, 38)};
        QTest::newRow("a member ending exactly at the width stays on its row")
            << PassRow{{QSize(60, 10), QSize(36, 10)},
                       100,
                       4,
                       {QRect(0, 0, 60, 10), QRect(64, 0, 36, 10)},
                       QSize(100, 10)};
        // 60 + 4 + 37 = 101 passes the width of 100, so the member drops to y = 10 + 4 = 14.
        QTest::newRow("one pixel more wraps it") << PassRow{{QSize(60, 10), QSize(37, 10)},
                                                            100,
                                                            4,
                                                            {QRect(0, 0, 60, 10), QRect(0, 14, 37, 10)},
                                                            QSize(100, 24)};
    }

    void thePass()
    {
        QFETCH(PassRow, row);
        const FlowLayout::Arrangement arrangement = FlowLayout::arrange(row.sizes, row.width, row.spacing);
        QCOMPARE(arrangement.frames, row.frames);
        QCOMPARE(arrangement.size, row.size);
    }

    void aWidgetTakesTheHeightOfItsRowsAtTheWidthItIsGiven()
    {
        QWidget host;
        auto *flow = new FlowLayout(6, &host);
        QList<QLabel *> labels;
        for (int i = 0; i < 5; ++i) {
            auto *label = new QLabel(&host);
            label->setFixedSize(60, 20);
            flow->addWidget(label);
            labels.append(label);
        }
        // Without a width, all five sit on one row: 300 for the labels plus four gaps of 6, which
        // makes 324.
        QCOMPARE(flow->sizeHint(), QSize(5 * 60 + 4 * 6, 20));
        // At 200, three labels take 60 + 6 + 60 + 6 + 60 = 192; a fourth would end at 258.
        QCOMPARE(flow->heightForWidth(200), 20 + 6 + 20); // three on the first row, two on the second
        host.resize(200, flow->heightForWidth(200));
        host.show();
        // The geometry is only set once the shown widget's layout runs, hence the retrying
        // compare.
        QTRY_COMPARE(labels.at(3)->geometry(), QRect(0, 26, 60, 20));
        QCOMPARE(labels.at(2)->geometry(), QRect(132, 0, 60, 20));

        labels.at(1)->hide(); // a hidden member takes no place
        // With label 1 gone, label 2 moves up to x = 60 + 6 = 66.
        QTRY_COMPARE(labels.at(2)->geometry(), QRect(66, 0, 60, 20));
    }
};

QUENLARK_TEST_MAIN(TestFlowLayout)
#include "tst_flowlayout.moc"
