#pragma once

#include "ui/browsers/PersonRowDelegate.h"

class ArtistListModel;

// Draws one artist row of the artist list: the round picture or the person placeholder (tertiary), then
// the name over "<n> albums · <m> tracks", as every browser row.
class ArtistRowDelegate : public PersonRowDelegate {
    Q_OBJECT

public:
    ArtistRowDelegate(const ArtistListModel &model, const QObject *owner, QObject *parent = nullptr);

protected:
    Row rowAt(int row) const override;
    QString placeholderSymbol() const override;
    QColor placeholderColor(const QPalette &palette) const override;

private:
    const ArtistListModel &m_model;
};
