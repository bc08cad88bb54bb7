#pragma once

#include "ui/kit/Popover.h"

#include <QPointer>

// The popover of one control, which the control opens and closes again: a second toggle, a click
// elsewhere or Escape closes it, and from the moment it closes the popover and its content are
// forgotten (isOpen() is false, content() is empty). Kept as a member of its owner, which outlives the
// popover's announcements.
template <class Content = QWidget> class PopoverToggle {
public:
    explicit PopoverToggle(QObject *owner) : m_owner(owner) {}

    bool isOpen() const { return !m_popover.isNull(); }
    Popover *popover() const { return m_popover; }
    Content *content() const { return m_popover ? m_content.data() : nullptr; }

    // Closes the open popover; otherwise opens the content `make()` gives beside `anchor` (nothing when it
    // gives none).
    template <class Make> void toggle(QWidget *anchor, Make make, Qt::Edge edge = Qt::BottomEdge)
    {
        if (m_popover) {
            m_popover->close();
            return;
        }
        open(anchor, make(), edge);
    }
    // Opens `content` beside `anchor` (see Popover::open); nothing for no content.
    void open(QWidget *anchor, Content *content, Qt::Edge edge = Qt::BottomEdge)
    {
        if (!content)
            return;
        m_content = content;
        m_popover = Popover::open(anchor, content, edge);
        QObject::connect(m_popover, &Popover::closed, m_owner, [this] {
            m_popover = nullptr;
            m_content = nullptr;
        });
    }
    void close()
    {
        if (m_popover)
            m_popover->close();
    }

private:
    QObject *m_owner;
    QPointer<Popover> m_popover;
    QPointer<Content> m_content;
};
