#pragma once

#include "ui/search/SearchView.h"

#include <QObject>
#include <QPointer>

class LibrarySearchIndexer;
class PlayerViewModel;
class QStackedLayout;

// The search overlay's place in a main window: the top layer of the window's content stack, above the
// browse content and the album page. The overlay exists while it is shown or its text is not empty; it
// is visible and takes clicks only while shown, so an overlay dismissed with text keeps its text and
// results, and emptying the text while it is hidden removes it. Layers added to the stack later stay
// under it.
//
// It also keeps the library's search index, built ahead of the overlay (LibrarySearchIndexer), so an
// overlay opens on a ready index.
class SearchOverlayLayer : public QObject {
    Q_OBJECT

public:
    SearchOverlayLayer(PlayerViewModel *vm, QStackedLayout *layers, SearchView::Callbacks callbacks,
                       QObject *parent = nullptr);

    // Brings the overlay in line with the window's flag and text.
    void update(bool shown, const QString &text);

    // The overlay while it exists.
    SearchView *view() const { return m_view; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QStackedLayout *m_layers;
    SearchView::Callbacks m_callbacks;
    LibrarySearchIndexer *m_indexer;
    QPointer<SearchView> m_view;
};
