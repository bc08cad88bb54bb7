/*
 * Checks that a TickingLabel looks and sizes exactly like a plain TextLabel with the same text and
 * styling. The TickingLabel wraps a TextLabel reached through label(). The two are compared pixel
 * for pixel at device ratios 1 and 2, and so are their size hints and size policies. Each LookRow
 * describes one look, and its defaults are a monospaced, tertiary Caption2 in the left margin. The
 * drawn helper paints either widget on the same dark window, so any difference in the images comes
 * from the labels alone. A second test shows that a new text of equal width repaints without a
 * layout request, while a wider text or a larger style grows the label.
 */
#include "support/TestEnvironment.h"
#include "support/WidgetEvents.h"
#include "ui/kit/TextLabel.h"
#include "ui/kit/TickingLabel.h"

#include <QHBoxLayout>
#include <QImage>
#include <QStringList>

#include <optional>

namespace {

struct LookRow {
    QString text{};
    TextStyle style = TextStyle::Caption2;
    TextStyles::FontOptions options = TextStyles::Monospaced;
    SystemColor color = SystemColor::Tertiary;
    // When set, this colour is applied to both labels through setFixedColor, on top of the system
    // colour.
    std::optional<QColor> fixedColor{};
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    // Extra room lets the alignment show: with no spare space, left and right alignment would draw
    // the same.
    QSize extra{}; // room beyond the text's own
    // The device pixel ratio of the image the label is drawn into.
    qreal ratio = 1;
};

// A dark window holding only `label`, at the label's size hint plus `extra`, drawn at `ratio`.
QImage drawn(QWidget *label, QSize extra, qreal ratio)
{
    QWidget window;
    QPalette dark = window.palette();
    dark.setColor(QPalette::Window, QColor(28, 28, 30));
    dark.setColor(QPalette::WindowText, Qt::white);
    window.setPalette(dark);
    window.setAutoFillBackground(true);
    label->setParent(&window);
    const QSize size = label->sizeHint() + extra;
    // The label sits at (3, 2) inside a window that is 6 by 4 larger, which leaves a dark margin
    // on every side. Drawing outside the label's rectangle would therefore change the image.
    label->setGeometry(QRect(QPoint(3, 2), size));
    window.resize(size + QSize(6, 4));
    // The image is sized in device pixels: at ratio 2, a 60x20 window gives a 120x40 image.
    // setDevicePixelRatio lets render keep working in logical coordinates.
    QImage image(window.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // Cleared to transparent first, so only what render paints ends up in the image.
    image.fill(Qt::transparent);
    window.render(&image, {}, {}, QWidget::DrawWindowBackground | QWidget::DrawChildren);
    // Detaching the label before the window goes out of scope keeps the window's destructor from
    // deleting the caller's label.
    label->setParent(nullptr);
    return image;
}

} // namespace

// Registers LookRow so that a QTest data column can carry it.
Q_DECLARE_METATYPE(LookRow)

class TickingLabelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void drawsAsATextLabel_data()
    {
        QTest::addColumn<LookRow>("row");
        for (const qreal ratio : {1.0, 2.0}) {
            // The suffix keeps row names unique across the two ratios.
            const QByteArray scale = ratio == 1 ? " at scale 1" : " at scale 2";
            QTest::newRow("elapsed time" + scale) << LookRow{.text = "3:07", .ratio = ratio};
            QTest::newRow("hours" + scale) << LookRow{.text = "1:02:03", .ratio = ratio};
            QTest::newRow("bitrate right-aligned in more room" + scale)
                << LookRow{.text = "1411 kbps",
                           .alignment = Qt::AlignRight | Qt::AlignVCenter,
                           .extra = {17, 5},
                           .ratio = ratio};
            QTest::newRow("fixed colour, body style" + scale)
                << LookRow{.text = "0:42 / 3:15",
                           .style = TextStyle::Body,
                           .options = {},
                           .color = SystemColor::Primary,
                           .fixedColor = QColor(255, 255, 255, 102),
                           .extra = {9, 3},
                           .ratio = ratio};
        }
        // The empty text is checked once, at the default ratio 1.
        QTest::newRow("empty") << LookRow{.text = ""};
    }
    void drawsAsATextLabel()
    {
        QFETCH(LookRow, row);
        TextLabel reference(row.text, row.style, row.options, row.color);
        TickingLabel ticking(row.style, row.options, row.color);
        ticking.setText(row.text);
        // The same fixed colour and alignment go to both labels, so only the wrapper differs
        // between the two.
        for (TextLabel *label : {&reference, ticking.label()}) {
            if (row.fixedColor)
                label->setFixedColor(*row.fixedColor);
            label->setAlignment(row.alignment);
        }
        // Equal hints and policy mean that a layout gives both labels the same room.
        QCOMPARE(ticking.sizeHint(), reference.sizeHint());
        QCOMPARE(ticking.minimumSizeHint(), reference.minimumSizeHint());
        QCOMPARE(ticking.sizePolicy(), reference.sizePolicy());
        const QImage expected = drawn(&reference, row.extra, row.ratio);
        const QImage actual = drawn(&ticking, row.extra, row.ratio);
        QCOMPARE(actual.size(), expected.size());
        // Exact pixel equality, with no tolerance.
        QVERIFY(actual == expected);
        // Guards against a pass on two blank images. The text must draw differently from a blank
        // label in the same total room, so extra is grown by the gap between the size hints to
        // make both images the same size. An empty text skips the check.
        TextLabel blank({}, row.style, row.options, row.color);
        QVERIFY(row.text.isEmpty() ||
                expected != drawn(&blank, row.extra + reference.sizeHint() - blank.sizeHint(), row.ratio));
    }

    // In a row that keeps it at the room its text needs, a new text of the same width repaints the label
    // and lays out nothing; a wider text makes the row give it more room.
    void asksForRoomOnlyWhenItsTextNeedsOther()
    {
        QWidget window;
        window.setObjectName(QStringLiteral("window"));
        // The stretch after the label holds it at its size hint instead of sharing the row's spare
        // width.
        auto *row = new QHBoxLayout(&window);
        auto *time = new TickingLabel(TextStyle::Caption2, TextStyles::Monospaced);
        row->addWidget(time);
        row->addStretch(1);
        time->setText(QStringLiteral("1:58"));
        window.resize(300, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Waits until the layout has given the inner label the width a plain TextLabel needs for
        // the same text.
        QTRY_COMPARE(time->label()->width(),
                     TextLabel(QStringLiteral("1:58"), TextStyle::Caption2, TextStyles::Monospaced)
                         .sizeHint()
                         .width());

        // Installed as an application-wide filter, it records layout requests with the names of
        // their receivers, as the comparison below shows.
        test::WidgetEvents requests(QEvent::LayoutRequest, true);
        qApp->installEventFilter(&requests);
        const int narrow = time->width();
        // In a monospaced style, 1:59 is as wide as 1:58, so no new room is needed.
        time->setText(QStringLiteral("1:59"));
        // Flushes posted events, so a layout request queued by setText would be recorded now.
        QCoreApplication::sendPostedEvents();
        QVERIFY2(requests.received.isEmpty(), qPrintable(requests.received.join(QLatin1String(", "))));
        QCOMPARE(time->text(), QStringLiteral("1:59"));

        // Five characters instead of four need more width.
        time->setText(QStringLiteral("10:00"));
        QCoreApplication::sendPostedEvents();
        // Exactly one layout request, and it reaches the window whose layout holds the label.
        QCOMPARE(requests.received, QStringList{QStringLiteral("QWidget window")});
        QTRY_VERIFY(time->width() > narrow);
        // The inner label fills the ticking label with no offset or margin.
        QCOMPARE(time->label()->geometry(), time->rect());
        QCOMPARE(time->width(), time->label()->sizeHint().width());
        qApp->removeEventFilter(&requests);

        // A larger style needs more room for the same text.
        const int wide = time->width();
        // The style is changed on the inner label, yet the outer widget still grows to the new
        // size hint.
        time->label()->setTextStyle(TextStyle::Title);
        QTRY_VERIFY(time->width() > wide);
        QCOMPARE(time->width(), time->label()->sizeHint().width());
    }
};

QUENLARK_TEST_MAIN(TickingLabelTest)
#include "tst_tickinglabel.moc"
