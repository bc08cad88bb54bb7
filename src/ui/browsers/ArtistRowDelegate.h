#pragma once

#include "ui/browsers/BrowserRowDelegate.h"

class ArtistListModel;

// Draws one artist row of the artist list: the round picture (36 px) or the person placeholder, then the
// name over "<n> albums · <m> tracks", as every browser row.
//
// A row drawn without its picture asks ArtistPictureLoader for it on behalf of `owner` (the list's
// viewport), so only rows in view are looked up.
class ArtistRowDelegate : public BrowserRowDelegate {
    Q_OBJECT

public:
    static constexpr int kPictureSide = 36;

    ArtistRowDelegate(const ArtistListModel &model, const QObject *owner, QObject *parent = nullptr);

protected:
    Row rowAt(int row) const override;
    void paintLeading(QPainter *painter, const QRect &frame, const QStyleOptionViewItem &option,
                      int row) const override;

private:
    const ArtistListModel &m_model;
    const QObject *m_owner;
};
