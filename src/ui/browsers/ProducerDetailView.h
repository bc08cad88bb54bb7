#pragma once

#include "core/Album.h"
#include "services/ProducerAlbum.h"
#include "services/WikiSummary.h"

#include <QImage>
#include <QWidget>

#include <QCoroTask>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class AlbumGridView;
class ArtistPortrait;
class LineLimitedLabel;
class QScrollArea;
class TextLabel;

// The page of one producer or engineer, shown by the producer list in its own place: the way back
// ("Producers"), then, scrolling, the header (120 px picture or placeholder, the name, the roles, "<n>
// albums in library", the encyclopaedia summary cut to six lines with its "Wikipedia" link, or "Loading
// bio..." while the look-ups run), a divider, and the albums crediting the name as a grid of tiles,
// each captioned with the person's roles on it in the theme's highlight colour. A click on a tile calls
// `onSelectAlbum`.
//
// The albums shown are those the list passes (setProducerAlbums, whenever its scan files more), else
// those the page found itself. When first shown the page looks up the picture and the summary side by
// side, storing the picture first; then, if it was opened without albums and the library is not empty,
// it scans the cached releases for this exact name (on the thread pool, published once). Results that
// arrive after the page is gone are dropped, and its own scan stops.
class ProducerDetailView : public QWidget {
    Q_OBJECT

public:
    ProducerDetailView(const QString &name, const QList<ProducerAlbum> &producerAlbums,
                       const QList<Album> &albums, std::function<void()> onBack,
                       std::function<void(const Album &)> onSelectAlbum, QWidget *parent = nullptr);
    ~ProducerDetailView() override;

    const QString &name() const { return m_name; }
    void setProducerAlbums(const QList<ProducerAlbum> &producerAlbums);
    // The list's records when there are any, else the page's own.
    const QList<ProducerAlbum> &shownAlbums() const;
    const QList<ProducerAlbum> &selfLoadedAlbums() const { return m_selfLoadedAlbums; }
    bool isLoading() const { return m_loading; }
    const QImage &avatar() const { return m_avatar; }
    const std::optional<WikiSummary> &wikiSummary() const { return m_wikiSummary; }

    ArtistPortrait *portrait() const { return m_portrait; }
    AlbumGridView *albumGrid() const { return m_grid; }
    QScrollArea *scrollArea() const { return m_scroll; }

Q_SIGNALS:
    void loadingFinished();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildHeader(QWidget *parent);
    QWidget *buildBiography(QWidget *parent);
    QCoro::Task<> loadInfo();
    QCoro::Task<> loadOwnAlbums();
    void showAlbums();
    void showBiography();
    void applyTheme();

    QString m_name;
    QList<ProducerAlbum> m_producerAlbums;
    QList<Album> m_albums;
    bool m_openedWithoutAlbums;
    QImage m_avatar;
    std::optional<WikiSummary> m_wikiSummary;
    bool m_loading = true;
    bool m_started = false;
    QList<ProducerAlbum> m_selfLoadedAlbums;
    std::shared_ptr<std::atomic_bool> m_stopOwnScan = std::make_shared<std::atomic_bool>(false);

    QScrollArea *m_scroll = nullptr;
    ArtistPortrait *m_portrait = nullptr;
    TextLabel *m_roles = nullptr;
    TextLabel *m_count = nullptr;
    LineLimitedLabel *m_extract = nullptr;
    QWidget *m_wikipedia = nullptr;
    QWidget *m_loadingBio = nullptr;
    AlbumGridView *m_grid = nullptr;
};
