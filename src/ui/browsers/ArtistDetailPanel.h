#pragma once

#include "core/LibraryRows.h"
#include "services/LastFMArtist.h"
#include "services/MBArtistInfo.h"
#include "services/WikiSummary.h"
#include "ui/browsers/ArtistHeaderModel.h"

#include <QImage>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>

class AlbumGridView;
class ArtistHeader;
class ArtistInfoSections;
class QScrollArea;

// The page of one album artist, shown by the artist list in its own place: a top bar with the way back
// ("Artists"), then, scrolling, the header (picture, name, chips, figures, links), the loading row
// until the look-ups are done and the information sections after, "In your library", and the
// discography as an album grid (as tall as its rows; the page scrolls it).
//
// When first shown it looks the artist up: MusicBrainz and Last.fm side by side; then Wikipedia by the
// MusicBrainz page slug (English, then Spanish), else by the name; then the picture. Each result shows
// as it arrives. A look-up that finds nothing leaves its parts out. An empty name is looked up nowhere.
// Results that arrive after the page is gone are dropped. A pick in the discography calls
// `onSelectAlbum` with that album.
class ArtistDetailPanel : public QWidget {
    Q_OBJECT

public:
    ArtistDetailPanel(const ArtistInfo &artist, std::function<void()> onBack,
                      std::function<void(const Album &)> onSelectAlbum, QWidget *parent = nullptr);

    const ArtistInfo &artist() const { return m_artist; }
    bool isLoading() const { return m_loading; }
    const std::optional<MBArtistInfo> &mbInfo() const { return m_mbInfo; }
    const std::optional<LastFMArtist> &lastfm() const { return m_lastfm; }
    const std::optional<WikiSummary> &wikiSummary() const { return m_wikiSummary; }
    const QImage &artistImage() const { return m_artistImage; }
    ArtistHeaderModel headerModel() const;

    ArtistHeader *header() const { return m_header; }
    AlbumGridView *discography() const { return m_discography; }
    QScrollArea *scrollArea() const { return m_scroll; }

Q_SIGNALS:
    void loadingFinished();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildContent(std::function<void(const Album &)> onSelectAlbum);
    QCoro::Task<> loadInfo();
    void showInfo();
    void finishLoading();

    ArtistInfo m_artist;
    std::optional<MBArtistInfo> m_mbInfo;
    std::optional<WikiSummary> m_wikiSummary;
    std::optional<LastFMArtist> m_lastfm;
    bool m_loading = true;
    bool m_started = false;
    QImage m_artistImage;

    QScrollArea *m_scroll = nullptr;
    ArtistHeader *m_header = nullptr;
    QWidget *m_loadingRow = nullptr;
    ArtistInfoSections *m_sections = nullptr;
    AlbumGridView *m_discography = nullptr;
};
