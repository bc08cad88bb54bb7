#include "support/TestEnvironment.h"
#include "ui/window/WindowFocus.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

// A window laid out as a main window is, reduced to what its focus rules see: a bar with a button; the
// content stack with a front and a back page (the front page holds a button); a side panel with a button;
// and the cover, hidden, over all of them with a label and two buttons.
class Window : public QWidget {
public:
    Window()
    {
        setObjectName(QStringLiteral("window"));
        auto *column = new QVBoxLayout(this);
        column->addWidget(button(QStringLiteral("barButton"), this));
        auto *row = new QHBoxLayout;
        column->addLayout(row);
        stack = named(new QWidget(this), QStringLiteral("stack"));
        auto *pages = new QVBoxLayout(stack);
        front = named(new QWidget(stack), QStringLiteral("front"));
        (new QVBoxLayout(front))->addWidget(button(QStringLiteral("frontButton"), front));
        back = named(new QWidget(stack), QStringLiteral("back"));
        for (QWidget *page : {front, back}) {
            page->setFocusPolicy(Qt::StrongFocus);
            pages->addWidget(page);
        }
        row->addWidget(stack, 1);
        panel = named(new QWidget(this), QStringLiteral("panel"));
        (new QVBoxLayout(panel))->addWidget(button(QStringLiteral("panelButton"), panel));
        row->addWidget(panel);

        cover = named(new QWidget(this), QStringLiteral("cover"));
        auto *controls = new QHBoxLayout(cover);
        controls->addWidget(new QLabel(QStringLiteral("Now playing"), cover));
        controls->addWidget(button(QStringLiteral("coverOne"), cover));
        controls->addWidget(button(QStringLiteral("coverTwo"), cover));
        cover->hide();
        focus = new WindowFocus(
            this, stack,
            [this] {
                return QList<QWidget *>{front, back};
            },
            cover);
        resize(500, 300);
    }

    QWidget *child(const char *name) const { return findChild<QWidget *>(QLatin1String(name)); }

    WindowFocus *focus;
    QWidget *stack;
    QWidget *front;
    QWidget *back;
    QWidget *panel;
    QWidget *cover;

protected:
    bool focusNextPrevChild(bool next) override
    {
        return focus->moveFocus(next) || QWidget::focusNextPrevChild(next);
    }

private:
    static QWidget *named(QWidget *widget, const QString &name)
    {
        widget->setObjectName(name);
        return widget;
    }
    static QWidget *button(const QString &name, QWidget *parent)
    {
        return named(new QPushButton(name, parent), name);
    }
};

// Shows the window and waits until it takes the keyboard.
bool showActive(QWidget &window)
{
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

QString focusName()
{
    const QWidget *focused = QApplication::focusWidget();
    return focused ? focused->objectName() : QString();
}

struct FrontRow {
    bool frontShown;
    bool backShown;
    QString inFront;
};

struct LeavingRow {
    const char *control;                 // holds the focus first
    std::function<void(Window &)> leave; // takes it out of sight
    QString after;                       // the page that holds the focus then
};

} // namespace

Q_DECLARE_METATYPE(FrontRow)
Q_DECLARE_METATYPE(LeavingRow)

// The focus rules of a main window, on a window of plain widgets: the page in front takes the focus
// wherever a control that held it goes, and the cover keeps the Tab key to itself.
class WindowFocusTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void thePageInFrontIsTheFirstInSight_data()
    {
        QTest::addColumn<FrontRow>("row");
        QTest::newRow("both pages: the front one") << FrontRow{true, true, QStringLiteral("front")};
        QTest::newRow("front page hidden: the back one") << FrontRow{false, true, QStringLiteral("back")};
        QTest::newRow("no page: the content stack") << FrontRow{false, false, QStringLiteral("stack")};
    }
    void thePageInFrontIsTheFirstInSight()
    {
        QFETCH(FrontRow, row);
        Window window;
        window.front->setVisible(row.frontShown);
        window.back->setVisible(row.backShown);
        QCOMPARE(window.focus->pageMainView()->objectName(), row.inFront);
    }

    // The page, not the bar's first button, holds the focus when the window first shows.
    void theWindowShowsWithTheFocusOnThePage()
    {
        Window window;
        QVERIFY(showActive(window));
        QTRY_COMPARE(focusName(), QStringLiteral("front"));
    }

    void aControlThatGoesHandsTheFocusToThePageInFront_data()
    {
        QTest::addColumn<LeavingRow>("row");
        QTest::newRow("the control hidden")
            << LeavingRow{"panelButton", [](Window &w) { w.child("panelButton")->hide(); }, "front"};
        QTest::newRow("its panel closed")
            << LeavingRow{"panelButton", [](Window &w) { w.panel->hide(); }, "front"};
        QTest::newRow("its page swapped out")
            << LeavingRow{"frontButton", [](Window &w) { w.front->hide(); }, "back"};
    }
    // Until the window has finished changing, the content stack holds the focus; then the page in front.
    void aControlThatGoesHandsTheFocusToThePageInFront()
    {
        QFETCH(LeavingRow, row);
        Window window;
        QVERIFY(showActive(window));
        window.child(row.control)->setFocus(Qt::TabFocusReason);
        QCOMPARE(focusName(), QLatin1String(row.control));

        row.leave(window);
        QCOMPARE(focusName(), QStringLiteral("stack"));
        QTRY_COMPARE(focusName(), row.after);
    }

    // A control hidden while another window had the keyboard keeps its window's claim on the focus: when
    // the window becomes active again, the page takes the focus instead.
    void aControlHiddenWhileTheWindowWasInactiveGivesWayOnActivation()
    {
        Window window;
        QVERIFY(showActive(window));
        window.child("panelButton")->setFocus(Qt::TabFocusReason);
        QWidget other;
        other.resize(200, 100);
        QVERIFY(showActive(other));
        window.child("panelButton")->hide();
        QCOMPARE(window.focusWidget(), window.child("panelButton"));

        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTRY_COMPARE(focusName(), QStringLiteral("front"));
    }

    // The cover takes the focus as it shows; Tab and Backtab go round its buttons only; once it has gone,
    // the page takes the focus back.
    void theCoverKeepsTheTabKeyToItself()
    {
        Window window;
        QVERIFY(showActive(window));
        window.cover->setGeometry(window.rect());
        window.cover->show();
        window.cover->raise();
        QCOMPARE(focusName(), QStringLiteral("cover"));

        QStringList reached;
        for (int press = 0; press < 3; ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached << focusName();
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        reached << focusName();
        QCOMPARE(reached, (QStringList{"coverOne", "coverTwo", "coverOne", "coverTwo"}));

        window.cover->hide();
        QTRY_COMPARE(focusName(), QStringLiteral("front"));
    }
};

QUENLARK_TEST_MAIN(WindowFocusTest)
#include "tst_windowfocus.moc"
