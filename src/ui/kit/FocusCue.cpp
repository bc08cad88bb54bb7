#include "ui/kit/FocusCue.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleOption>
#include <QTabBar>
#include <QWidget>

#include <cmath>

namespace {

const QString cueLayerName = QStringLiteral("focusCueLayer");

// The relative luminance of an opaque sRGB colour, from 0 (black) to 1 (white).
qreal luminance(const QColor &color)
{
    const auto linear = [](float channel) {
        return channel <= 0.04045f ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = color.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

// `color` laid over the opaque `under`.
QColor over(const QColor &color, const QColor &under)
{
    const float alpha = color.toRgb().alphaF();
    const auto mix = [alpha](float top, float bottom) { return top * alpha + bottom * (1 - alpha); };
    const QColor top = color.toRgb();
    const QColor bottom = under.toRgb();
    return QColor::fromRgbF(mix(top.redF(), bottom.redF()), mix(top.greenF(), bottom.greenF()),
                            mix(top.blueF(), bottom.blueF()));
}

// Black or white, whichever stands out more from `color`.
QColor blackOrWhite(const QColor &color)
{
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    return FocusCue::contrast(black, color) >= FocusCue::contrast(white, color) ? black : white;
}

// The layer over one scrolling view: as large as the view, shown only while the view holds the focus.
class ScrollingViewCue : public QWidget {
public:
    explicit ScrollingViewCue(QWidget *view) : QWidget(view), m_view(view)
    {
        setObjectName(cueLayerName);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        view->installEventFilter(this);
        follow();
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut ||
            event->type() == QEvent::Resize)
            follow();
        return false;
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        FocusCue::paint(painter, m_view, rect());
    }

private:
    void follow()
    {
        setGeometry(m_view->rect());
        // As the style does for its own views: only once the keyboard has moved the focus in the window. A
        // view also takes the focus from a click or from the window itself, and Space presses nothing there.
        setVisible(m_view->hasFocus() && m_view->window()->testAttribute(Qt::WA_KeyboardFocusChange));
        // Above the viewport and the scroll bars.
        raise();
    }

    QWidget *m_view;
};

// The desktop's style with the cue in place of its focus frames. The desktop's controls keep the cue for
// focus that came from the keyboard, as their style does, except fields, whose cue shows while they
// take typing.
class FocusCueStyle : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        if (element == PE_FrameFocusRect) {
            // Push buttons and tabs have the cue round their whole shape (drawControl).
            if ((option->state & State_KeyboardFocusChange) && !qobject_cast<const QPushButton *>(widget) &&
                !qobject_cast<const QTabBar *>(widget))
                drawAroundContent(option, painter, widget);
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        if (element == PE_FrameLineEdit && (option->state & State_HasFocus))
            FocusCue::draw(*painter, option->rect, option->palette.color(QPalette::Base), option->palette);
    }

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        QProxyStyle::drawControl(element, option, painter, widget);
        const bool keyboardFocus =
            (option->state & State_HasFocus) && (option->state & State_KeyboardFocusChange);
        if (keyboardFocus && element == CE_PushButton)
            FocusCue::draw(*painter, option->rect, option->palette.color(QPalette::Button), option->palette);
        if (keyboardFocus && element == CE_TabBarTabShape)
            FocusCue::draw(*painter, option->rect, option->palette.color(QPalette::Window), option->palette);
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override
    {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        if ((control == CC_ComboBox || control == CC_SpinBox) && (option->state & State_HasFocus) &&
            (option->state & State_KeyboardFocusChange))
            FocusCue::draw(*painter, option->rect, option->palette.color(QPalette::Button), option->palette);
    }

private:
    // The frame's rectangle hugs what it marks (a label's text, a tab's title): the cue goes round it,
    // except on a view's item, where it lies inside the item so that the next one does not cover it.
    static void drawAroundContent(const QStyleOption *option, QPainter *painter, const QWidget *widget)
    {
        const auto *frame = qstyleoption_cast<const QStyleOptionFocusRect *>(option);
        const QColor fill = frame && frame->backgroundColor.isValid()
                                ? frame->backgroundColor
                                : option->palette.color(QPalette::Window);
        const bool item = qobject_cast<const QAbstractItemView *>(widget) ||
                          (widget && qobject_cast<const QAbstractItemView *>(widget->parentWidget()));
        constexpr qreal out = FocusCue::kRingWidth + FocusCue::kHaloWidth;
        const QRectF edge = item ? QRectF(option->rect) : QRectF(option->rect).adjusted(-out, -out, out, out);
        FocusCue::draw(*painter, edge, fill, option->palette);
    }
};

} // namespace

namespace FocusCue {

qreal contrast(const QColor &a, const QColor &b)
{
    const qreal la = luminance(a);
    const qreal lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Colors colorsOver(const QColor &fill, const QPalette &palette)
{
    const QColor window = palette.color(QPalette::Window);
    const QColor ground = fill.isValid() ? over(fill, over(window, Qt::white)) : over(window, Qt::white);
    QColor ring = over(palette.color(QPalette::Highlight), ground);
    if (contrast(ring, ground) < kLeastContrast)
        ring = blackOrWhite(ground);
    return {ring, blackOrWhite(ring)};
}

void draw(QPainter &painter, const QRectF &edge, const QColor &fill, const QPalette &palette,
          qreal cornerRadius)
{
    const Colors colors = colorsOver(fill, palette);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    const auto stroke = [&](const QColor &color, qreal inset, qreal width) {
        // Stroked along the middle of its band, so that the band lies wholly inside the edge.
        const qreal middle = inset + width / 2;
        const qreal radius = std::max<qreal>(0, cornerRadius - middle);
        painter.setPen(QPen(color, width));
        painter.drawRoundedRect(edge.adjusted(middle, middle, -middle, -middle), radius, radius);
    };
    stroke(colors.halo, 0, kHaloWidth);
    stroke(colors.ring, kHaloWidth, kRingWidth);
    painter.restore();
}

void paint(QPainter &painter, const QWidget *widget, const QRect &area, const QColor &fill,
           qreal cornerRadius)
{
    if (!widget->hasFocus())
        return;
    const QColor ground = fill.isValid() ? fill : widget->palette().color(widget->backgroundRole());
    painter.save();
    // Whatever the control left set (a dimmed opacity, a clip) must not fade or cut its cue.
    painter.setOpacity(1.0);
    painter.setClipping(false);
    draw(painter, QRectF(area.isEmpty() ? widget->rect() : area), ground, widget->palette(), cornerRadius);
    painter.restore();
}

void coverScrollingViews(QWidget *root)
{
    // A view gets its layer when it first takes the focus; the layer follows it from then on.
    QObject::connect(qApp, &QApplication::focusChanged, root, [root](QWidget *, QWidget *now) {
        if (!qobject_cast<QAbstractScrollArea *>(now) || !root->isAncestorOf(now) ||
            now->findChild<QWidget *>(cueLayerName, Qt::FindDirectChildrenOnly))
            return;
        new ScrollingViewCue(now);
    });
}

QStyle *style()
{
    return new FocusCueStyle;
}

} // namespace FocusCue
