#pragma once

#include "services/LastFMArtist.h"
#include "services/MBArtistInfo.h"
#include "services/WikiSummary.h"
#include "ui/browsers/ArtistHeaderModel.h"
#include "ui/browsers/ArtistPortrait.h"

#include <QImage>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>

class ArtistHeader;
class ArtistInfoSections;
class QScrollArea;
class QVBoxLayout;

// What the artist and composer pages share: a top bar with the way back, then a scrolling column that
// opens with the profile of a name (the header, the loading row until the look-ups are done and the
// information sections after) and goes on with the page's own parts (column()).
//
// When first shown the page looks the name up: MusicBrainz and Last.fm side by side; then Wikipedia by
// the MusicBrainz page slug (English, then Spanish), else by the name; then the picture, from where the
// page says (lookUpPicture). Each result shows as it arrives; what a look-up does not find is left out.
// An empty name is looked up nowhere. Results that arrive after the page is gone are dropped.
class ProfilePage : public QWidget {
    Q_OBJECT

public:
    bool isLoading() const { return m_loading; }
    const std::optional<MBArtistInfo> &mbInfo() const { return m_mbInfo; }
    const std::optional<LastFMArtist> &lastfm() const { return m_lastfm; }
    const std::optional<WikiSummary> &wikiSummary() const { return m_wikiSummary; }
    const QImage &picture() const { return m_picture; }
    // What the header and the sections show of the look-ups.
    virtual ArtistHeaderModel headerModel() const = 0;

    ArtistHeader *header() const { return m_header; }
    QScrollArea *scrollArea() const { return m_scroll; }

Q_SIGNALS:
    void loadingFinished();

protected:
    struct Setup {
        QString name;
        ArtistPortrait::Look look;
        QString backTitle;  // "Artists"
        QString backButton; // the object name of the way back
        std::function<void()> onBack;
    };
    // A subclass adds its parts to column() and then calls showInfo().
    ProfilePage(Setup setup, QWidget *parent);

    QVBoxLayout *column() const { return m_column; }
    void showInfo();
    // The picture, once the summary is known; none to keep the placeholder.
    virtual QCoro::Task<std::optional<QImage>> lookUpPicture(QString name) = 0;

    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> loadInfo();
    void finishLoading();

    QString m_name;
    std::optional<MBArtistInfo> m_mbInfo;
    std::optional<WikiSummary> m_wikiSummary;
    std::optional<LastFMArtist> m_lastfm;
    QImage m_picture;
    bool m_loading = true;
    bool m_started = false;

    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_column = nullptr;
    ArtistHeader *m_header = nullptr;
    QWidget *m_loadingRow = nullptr;
    ArtistInfoSections *m_sections = nullptr;
};
