/*
 * Makes Return and Enter click a button through an event filter that is the button's child, so it
 * goes away with the button.
 */
#include "ui/kit/ReturnPress.h"

#include <QAbstractButton>
#include <QKeyEvent>

namespace {

class ReturnFilter : public QObject {
public:
    explicit ReturnFilter(QAbstractButton *button) : QObject(button), m_button(button) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_button || event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        // Any modifier but the keypad one lets the key pass, keeping Ctrl+Return and the like for
        // other uses.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & ~Qt::KeypadModifier))
            return false;
        if (!key->isAutoRepeat() && m_button->isEnabled())
            m_button->click();
        // A repeated press is swallowed without a click, so a held key clicks once; a disabled
        // button swallows the key too.
        return true;
    }

private:
    QAbstractButton *m_button;
};

} // namespace

namespace ReturnPress {

void apply(QAbstractButton *button)
{
    button->installEventFilter(new ReturnFilter(button));
}

} // namespace ReturnPress
