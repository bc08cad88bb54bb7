#pragma once

#include <QStringList>
#include <QWidget>

class AlbumPageState;
class ArtworkThumbnail;
class PlainButton;
class QHBoxLayout;
class QScrollArea;
class SymbolLabel;
class TextLabel;

// The album page's artwork strip, in the page's artwork slot, shown while the page state holds two artwork
// files or more (its slot is hidden otherwise). A column, 6 px apart:
//
//  1. the toggle: "chevron.right" (closed) or "chevron.down" (open), "photo.on.rectangle.angled" and
//     "Artwork (<n> images)", in the secondary colour; it opens and closes the strip (the page state's
//     showArtwork);
//  2. while open, a horizontal scroll area with one ArtworkThumbnail per file, 8 px apart.
//
// Thumbnails are made when the strip opens, so a closed strip decodes nothing.
class ArtworkSection : public QWidget {
    Q_OBJECT

public:
    ArtworkSection(AlbumPageState *state, QWidget *slot);

    PlainButton *toggle() const { return m_toggle; }
    QString toggleText() const;
    QScrollArea *strip() const { return m_strip; }
    QList<ArtworkThumbnail *> thumbnails() const;

private:
    void showPaths();
    void showOpen();

    AlbumPageState *m_state;
    QWidget *m_slot;
    PlainButton *m_toggle;
    SymbolLabel *m_chevron;
    TextLabel *m_title;
    QScrollArea *m_strip;
    QWidget *m_row;
    QStringList m_shownPaths; // those the strip's thumbnails were made for
};
