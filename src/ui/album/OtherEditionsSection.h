#pragma once

#include "core/Album.h"

#include <QList>
#include <QWidget>

#include <functional>

class AlbumActionRow;
class AlbumPageState;
class OtherEditionRow;
class QVBoxLayout;

// The album page's other local editions (those last given, setEditions), in the page's other-editions
// slot, shown only while there is one (its slot is hidden otherwise): the heading "Other editions", then
// one OtherEditionRow per edition, in the list's order, 8 px apart.
//
// A click on a row opens that edition (onOpenAlbum, when given). The rows' menus play the first file and
// queue every track in one request (QueueRequests), and open the edition's folder, or the page album's
// folder and then the edition's, in the analysis program (the launcher, the header's action row, whose
// failure line reports a program that cannot be started).
//
// Covers come from AlbumCoverLoader::shared() at 40 px and are kept in the page state's
// otherEditionCovers, which the rows show at once when they are rebuilt. The rows are rebuilt only when
// the list of editions changes, and only the rows of editions whose values changed when the list holds the
// same editions in the same order.
class OtherEditionsSection : public QWidget {
    Q_OBJECT

public:
    // Made in `slot` with no editions; `onOpenAlbum` is optional.
    OtherEditionsSection(AlbumPageState *state, AlbumActionRow *launcher,
                         std::function<void(const Album &)> onOpenAlbum, QWidget *slot);

    void setEditions(const QList<Album> &editions);

    QList<OtherEditionRow *> rows() const { return m_rows; }

private:
    // Makes again the rows whose edition's values changed, when `editions` are the shown ones in the same
    // order; false, with nothing done, otherwise.
    bool replaceChangedRows(const QList<Album> &editions);
    OtherEditionRow *makeRow(const Album &edition);
    void showCover(OtherEditionRow *row);

    AlbumPageState *m_state;
    AlbumActionRow *m_launcher;
    std::function<void(const Album &)> m_onOpenAlbum;
    QWidget *m_slot;
    QVBoxLayout *m_column;
    QList<Album> m_shown;
    QList<OtherEditionRow *> m_rows;
};
