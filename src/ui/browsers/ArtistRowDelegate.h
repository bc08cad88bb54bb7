#pragma once

#include "ui/browsers/PersonRowDelegate.h"

class ArtistListModel;

// Draws one artist row of the artist list (PersonRowDelegate): the artist's picture or the person
// placeholder in the tertiary colour, the name over "<n> albums · <m> tracks".
class ArtistRowDelegate : public PersonRowDelegate {
    Q_OBJECT

public:
    ArtistRowDelegate(const ArtistListModel &model, const QObject *owner, QObject *parent = nullptr);

    static QString countsText(qint64 albums, qint64 tracks);

protected:
    Texts textsOf(const QModelIndex &index) const override;
    QString placeholderSymbol() const override;
    QColor placeholderColor(const QPalette &palette) const override;

private:
    const ArtistListModel &m_model;
};
