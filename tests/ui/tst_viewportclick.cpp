/*
 * Feeds scripted mouse events, one at a time, into a single ViewportClick and compares what take
 * returns after the last one. The rows expect a point only for a left press and release that never
 * strayed past the start-drag distance; drags, lone releases and other buttons expect nothing.
 * eventOf turns each step into a QMouseEvent.
 */
#include "support/TestEnvironment.h"
#include "ui/kit/ViewportClick.h"

#include <QApplication>
#include <QMouseEvent>

#include <memory>

namespace {

// One mouse event on a viewport: its kind, button and position.
struct Step {
    QEvent::Type type;
    Qt::MouseButton button;
    QPoint at;
};

// A scripted event sequence and the point take should answer after its final step, or nullopt when
// it must not count as a click.
struct Row {
    QList<Step> steps;
    std::optional<QPoint> click; // what the last step answers
};

// A release reports no buttons held, while a press or move reports the step's button as held,
// matching what Qt's buttons() shows after each kind.
std::unique_ptr<QMouseEvent> eventOf(const Step &step)
{
    const Qt::MouseButtons held =
        step.type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(step.button);
    return std::make_unique<QMouseEvent>(step.type, QPointF(step.at), QPointF(step.at), step.button, held,
                                         Qt::NoModifier);
}

constexpr auto kPress = QEvent::MouseButtonPress;
constexpr auto kMove = QEvent::MouseMove;
constexpr auto kRelease = QEvent::MouseButtonRelease;

} // namespace

Q_DECLARE_METATYPE(Row)

// A click on a list's viewport, told from a drag.
class TestViewportClick : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void onlyAPressAndReleaseInPlaceIsAClick_data()
    {
        // near stays under the drag distance and far exceeds it, so the rows hold for any platform
        // value; with a distance of 10, near is 5 and far is 30.
        const int near = QApplication::startDragDistance() / 2;
        const int far = QApplication::startDragDistance() * 3;
        const QPoint a(40, 20);
        QTest::addColumn<Row>("row");
        QTest::newRow("press and release")
            << Row{{{kPress, Qt::LeftButton, a}, {kRelease, Qt::LeftButton, a}}, a};
        QTest::newRow("a tremble of the hand") << Row{{{kPress, Qt::LeftButton, a},
                                                       {kMove, Qt::LeftButton, a + QPoint(near, 0)},
                                                       {kRelease, Qt::LeftButton, a + QPoint(0, near)}},
                                                      a + QPoint(0, near)};
        QTest::newRow("a drag to another row") << Row{{{kPress, Qt::LeftButton, a},
                                                       {kMove, Qt::LeftButton, a + QPoint(0, far)},
                                                       {kRelease, Qt::LeftButton, a + QPoint(0, far)}},
                                                      std::nullopt};
        // Coming back to the press point does not undo a drag: once a move went far, the row
        // expects no click.
        QTest::newRow("a drag that came back") << Row{{{kPress, Qt::LeftButton, a},
                                                       {kMove, Qt::LeftButton, a + QPoint(0, far)},
                                                       {kMove, Qt::LeftButton, a},
                                                       {kRelease, Qt::LeftButton, a}},
                                                      std::nullopt};
        QTest::newRow("released far without a move") << Row{
            {{kPress, Qt::LeftButton, a}, {kRelease, Qt::LeftButton, a + QPoint(far, 0)}}, std::nullopt};
        QTest::newRow("a release without its press") << Row{{{kRelease, Qt::LeftButton, a}}, std::nullopt};
        QTest::newRow("the right button")
            << Row{{{kPress, Qt::RightButton, a}, {kRelease, Qt::RightButton, a}}, std::nullopt};
        // The next press must clear what a drag left behind, so the second press and release count
        // again.
        QTest::newRow("a second click after a drag") << Row{{{kPress, Qt::LeftButton, a},
                                                             {kMove, Qt::LeftButton, a + QPoint(0, far)},
                                                             {kRelease, Qt::LeftButton, a + QPoint(0, far)},
                                                             {kPress, Qt::LeftButton, a},
                                                             {kRelease, Qt::LeftButton, a}},
                                                            a};
    }
    void onlyAPressAndReleaseInPlaceIsAClick()
    {
        QFETCH(Row, row);
        ViewportClick click;
        std::optional<QPoint> answer;
        // Each step's answer overwrites the previous one, so only the final event's answer is
        // compared.
        for (const Step &step : std::as_const(row.steps))
            answer = click.take(eventOf(step).get());
        QCOMPARE(answer, row.click);
    }
};

QUENLARK_TEST_MAIN(TestViewportClick)
#include "tst_viewportclick.moc"
