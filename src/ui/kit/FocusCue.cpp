#include "ui/kit/FocusCue.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QWidget>

namespace {

const QString cueLayerName = QStringLiteral("focusCueLayer");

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

} // namespace

namespace FocusCue {

void paint(QPainter &painter, const QWidget *widget, const QRect &area)
{
    if (!widget->hasFocus())
        return;
    QStyleOptionFocusRect option;
    option.initFrom(widget);
    option.rect = area.isEmpty() ? widget->rect() : area;
    option.state |= QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
    option.backgroundColor = widget->palette().color(widget->backgroundRole());
    painter.save();
    // Whatever the control left set (a dimmed opacity, a clip) must not fade or cut its cue.
    painter.setOpacity(1.0);
    painter.setClipping(false);
    widget->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, widget);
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

} // namespace FocusCue
