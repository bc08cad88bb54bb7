#include "ui/search/SearchOverlayLayer.h"

#include "ui/search/LibrarySearchIndexer.h"

#include "core/FreedMemory.h"

#include <QEvent>
#include <QStackedLayout>

SearchOverlayLayer::SearchOverlayLayer(PlayerViewModel *vm, QStackedLayout *layers,
                                       SearchView::Callbacks callbacks, QObject *parent)
    : QObject(parent), m_layers(layers), m_callbacks(std::move(callbacks)),
      m_indexer(new LibrarySearchIndexer(vm, this))
{
    connect(m_indexer, &LibrarySearchIndexer::indexChanged, this, [this] {
        if (m_view)
            m_view->setIndex(m_indexer->index());
    });
    // A layer added to the stack later (an album page) is made on top of the others: put it under the
    // overlay.
    m_layers->parentWidget()->installEventFilter(this);
}

void SearchOverlayLayer::update(bool shown, const QString &text)
{
    if (!shown && text.isEmpty()) {
        if (m_view) {
            m_layers->removeWidget(m_view);
            // Deleted later: the change may come from a signal of the overlay itself.
            m_view->hide();
            m_view->deleteLater();
            m_view = nullptr;
            FreedMemory::giveBackSoon();
        }
        return;
    }
    if (!m_view) {
        m_view = new SearchView(text, m_callbacks, m_layers->parentWidget());
        m_view->setIndex(m_indexer->index());
        m_layers->addWidget(m_view);
    }
    m_view->setSearchText(text);
    m_view->setVisible(shown);
    if (shown)
        m_view->raise();
}

bool SearchOverlayLayer::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ChildAdded && m_view && watched == m_layers->parentWidget())
        m_view->raise();
    return QObject::eventFilter(watched, event);
}
