#include "support/TestEnvironment.h"
#include "ui/kit/ReadingOrder.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <memory>

namespace {

// One widget of a fixture, made in the order listed: its name, the name of its parent (empty for the
// window), where it lies in its parent, and whether it takes the focus from the Tab key.
struct Piece {
    const char *name;
    const char *parent;
    QRect geometry;
    bool stop = true;
};

struct OrderRow {
    QList<Piece> pieces;
    QStringList order;
    Qt::LayoutDirection direction = Qt::LeftToRight;
};

// The window of a fixture, laid out by hand, shown.
std::unique_ptr<QWidget> build(const QList<Piece> &pieces, Qt::LayoutDirection direction = Qt::LeftToRight)
{
    auto window = std::make_unique<QWidget>();
    window->setLayoutDirection(direction);
    window->resize(600, 600);
    for (const Piece &piece : pieces) {
        const QString parentName = QLatin1String(piece.parent);
        QWidget *parent = parentName.isEmpty() ? window.get() : window->findChild<QWidget *>(parentName);
        QWidget *w = piece.stop ? new QPushButton(QLatin1String(piece.name), parent) : new QWidget(parent);
        w->setObjectName(QLatin1String(piece.name));
        w->setFocusPolicy(piece.stop ? Qt::StrongFocus : Qt::NoFocus);
        w->setGeometry(piece.geometry);
    }
    window->show();
    return window;
}

QStringList names(const QList<QWidget *> &widgets)
{
    QStringList out;
    for (const QWidget *w : widgets)
        out << w->objectName();
    return out;
}

} // namespace

Q_DECLARE_METATYPE(OrderRow)

// The Tab key's order over a window's controls: the order they are drawn in, top to bottom and left to right,
// whatever the order they were made in.
class ReadingOrderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void stopsGoInReadingOrder_data()
    {
        QTest::addColumn<OrderRow>("row");
        QTest::newRow("made later, drawn above")
            << OrderRow{{{"tracks", "", {10, 200, 100, 30}}, {"editions", "", {10, 100, 100, 30}}},
                        {"editions", "tracks"}};
        QTest::newRow("a line made right to left") << OrderRow{
            {{"c", "", {300, 10, 50, 30}}, {"b", "", {200, 10, 50, 30}}, {"a", "", {100, 10, 50, 30}}},
            {"a", "b", "c"}};
        QTest::newRow("a short control beside a tall one shares its line")
            << OrderRow{{{"right", "", {300, 0, 50, 60}}, {"left", "", {10, 20, 50, 20}}}, {"left", "right"}};
        QTest::newRow("rows that touch stay rows") << OrderRow{
            {{"second", "", {10, 28, 50, 30}}, {"first", "", {100, 0, 50, 30}}}, {"first", "second"}};
        QTest::newRow("a column is read to its end before the next")
            << OrderRow{{{"leftColumn", "", {0, 0, 100, 300}, false},
                         {"rightColumn", "", {150, 0, 100, 300}, false},
                         {"rightTop", "rightColumn", {0, 10, 80, 30}},
                         {"leftBottom", "leftColumn", {0, 250, 80, 30}},
                         {"leftTop", "leftColumn", {0, 10, 80, 30}}},
                        {"leftTop", "leftBottom", "rightTop"}};
        QTest::newRow("a control before what lies in it") << OrderRow{{{"row", "", {0, 0, 300, 40}},
                                                                       {"inner", "row", {200, 5, 50, 30}},
                                                                       {"below", "", {0, 50, 50, 30}}},
                                                                      {"row", "inner", "below"}};
        QTest::newRow("a right-to-left line") << OrderRow{
            {{"a", "", {100, 10, 50, 30}}, {"b", "", {200, 10, 50, 30}}}, {"b", "a"}, Qt::RightToLeft};
    }
    void stopsGoInReadingOrder()
    {
        QFETCH(OrderRow, row);
        const std::unique_ptr<QWidget> window = build(row.pieces, row.direction);
        QCOMPARE(names(ReadingOrder::stops(window.get())), row.order);
    }

    // Hidden, disabled and empty controls, one that hands its focus to another, and a scroll area whose whole
    // content shows are no stops; a scroll area with something to scroll is one.
    void controlsWithNothingToDoAreNoStops()
    {
        const std::unique_ptr<QWidget> window = build({{"hidden", "", {0, 0, 50, 30}},
                                                       {"disabled", "", {0, 40, 50, 30}},
                                                       {"empty", "", {0, 80, 0, 30}},
                                                       {"proxied", "", {0, 120, 50, 30}},
                                                       {"shown", "", {0, 160, 50, 30}}});
        window->findChild<QWidget *>(QStringLiteral("hidden"))->hide();
        window->findChild<QWidget *>(QStringLiteral("disabled"))->setEnabled(false);
        window->findChild<QWidget *>(QStringLiteral("proxied"))
            ->setFocusProxy(window->findChild<QWidget *>(QStringLiteral("shown")));
        auto *idle = new QScrollArea(window.get());
        idle->setObjectName(QStringLiteral("idle"));
        idle->setWidget(new QLabel(QStringLiteral("No additional information")));
        idle->setGeometry(100, 0, 300, 200);
        auto *scrolling = new QScrollArea(window.get());
        scrolling->setObjectName(QStringLiteral("scrolling"));
        auto *tall = new QWidget;
        tall->setFixedSize(100, 1000);
        scrolling->setWidget(tall);
        scrolling->setGeometry(100, 300, 300, 200);
        idle->show();
        scrolling->show();
        QCOMPARE(names(ReadingOrder::stops(window.get())), (QStringList{"shown", "scrolling"}));
    }

    // Tab and Backtab go round the stops from the control that holds the focus, also from one that is no
    // stop; the scroll area that holds the new stop brings it into view.
    void theFocusMovesRoundTheStops()
    {
        const std::unique_ptr<QWidget> window = build({{"page", "", {0, 0, 600, 400}, false},
                                                       {"b", "", {10, 500, 50, 30}},
                                                       {"a", "", {10, 450, 50, 30}}});
        auto *area = new QScrollArea(window->findChild<QWidget *>(QStringLiteral("page")));
        area->setGeometry(0, 0, 600, 400);
        auto *content = new QWidget;
        content->setFixedSize(580, 2000);
        auto *deep = new QPushButton(QStringLiteral("deep"), content);
        deep->setObjectName(QStringLiteral("deep"));
        deep->setGeometry(10, 1800, 80, 30);
        area->setWidget(content);
        area->setFocusPolicy(Qt::NoFocus);
        area->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QCOMPARE(names(ReadingOrder::stops(window.get())), (QStringList{"deep", "a", "b"}));

        window->findChild<QWidget *>(QStringLiteral("page"))->setFocus();
        QStringList reached;
        for (int press = 0; press < 4; ++press) {
            QVERIFY(ReadingOrder::moveFocus(window.get(), true));
            reached << QApplication::focusWidget()->objectName();
        }
        QVERIFY(ReadingOrder::moveFocus(window.get(), false));
        reached << QApplication::focusWidget()->objectName();
        QCOMPARE(reached, (QStringList{"deep", "a", "b", "deep", "b"}));

        ReadingOrder::moveFocus(window.get(), true);
        QCOMPARE(QApplication::focusWidget(), deep);
        QVERIFY(area->viewport()->rect().contains(deep->geometry().translated(content->pos())));
    }
};

QUENLARK_TEST_MAIN(ReadingOrderTest)
#include "tst_readingorder.moc"
