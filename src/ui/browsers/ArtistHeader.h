#pragma once

#include "ui/browsers/ArtistHeaderModel.h"
#include "ui/browsers/ArtistPortrait.h"

#include <QWidget>

class QHBoxLayout;
class QVBoxLayout;
class TextLabel;

// The head of an artist or composer page: the portrait, then a column with the name in the large-title
// face, the MusicBrainz chips (kind, area, life span), up to six tag chips, the Last.fm listener and
// play figures, and the row of links to the artist's pages. Lines without content are left out.
// Follows setModel() as the look-ups arrive; a link asks WebLink to open its address.
class ArtistHeader : public QWidget {
    Q_OBJECT

public:
    ArtistHeader(const QString &name, const ArtistPortrait::Look &look, QWidget *parent = nullptr);

    void setModel(const ArtistHeaderModel &model);
    void setPicture(const QImage &picture);
    ArtistPortrait *portrait() const { return m_portrait; }

private:
    void fillChips(const ArtistHeaderModel &model);
    void fillTags(const ArtistHeaderModel &model);
    void fillFigures(const ArtistHeaderModel &model);
    void fillLinks(const ArtistHeaderModel &model);

    ArtistPortrait *m_portrait;
    QWidget *m_chips;
    QWidget *m_tags;
    QWidget *m_figures;
    QWidget *m_links;
};
