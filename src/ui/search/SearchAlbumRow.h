#pragma once

#include "core/Album.h"

#include <QWidget>

#include <functional>

class AlbumThumb;
class OneLineLabel;
class TextLabel;

// A found album: its thumbnail, the title in medium weight and the artist under it, then at the
// trailing edge the album's format (caption 2, monospaced, tertiary) when it has one and its DR text
// ("DR8" in the DR colour, without a badge) whenever it has a DR value. A click anywhere on the row
// calls `onClick` with the album.
class SearchAlbumRow : public QWidget {
    Q_OBJECT

public:
    explicit SearchAlbumRow(std::function<void(const Album &)> onClick, QWidget *parent = nullptr);

    void setAlbum(const Album &album);
    const Album &album() const { return m_album; }
    AlbumThumb *thumb() const { return m_thumb; }
    TextLabel *formatLabel() const { return m_format; }
    TextLabel *drLabel() const { return m_dr; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void(const Album &)> m_onClick;
    Album m_album;
    AlbumThumb *m_thumb;
    OneLineLabel *m_title;
    OneLineLabel *m_artist;
    TextLabel *m_format;
    TextLabel *m_dr;
};
