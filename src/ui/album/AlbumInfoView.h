#pragma once

#include "core/RequestOrigin.h"
#include "services/AlbumInfoLoader.h"

#include <QList>
#include <QPair>
#include <QScrollArea>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>

class CollapsibleSection;
class QVBoxLayout;

// The album information panel of the album header: what the web services know about the album, found
// by its own look-up (AlbumInfoLoader) from the few album fields it is made from.
//
// A vertical scroll area (without a frame) holds one leading-aligned column, 10 px between its items. While
// `loading` it shows only "Loading..." with a small spinner; afterwards, each only when it has something to
// show:
//  1. the release badge (when the release is the album's own edition, mbMatchesEdition), else the Discogs
//     badge: two lines of facts joined by " · " and links;
//  2. "About the album" and 3. "Sobre <artist>" (the encyclopaedia summaries, the artist's only when it
//     is another page than the album's): the extract cut to six lines and "Read more on Wikipedia";
//  4. a divider and the "DETAILS" heading, when a release, a Discogs release or an artist record is known;
//  5.–8. the collapsible sections "Release (MusicBrainz)" (only for the album's own edition), "Physical
//     edition (Discogs)", "Credits" and "Members", each starting collapsed;
//  9. "No additional information" when neither a release, a Discogs release nor a summary was found.
// Links open only http and https addresses with a host, in the desktop's browser.
//
// The look-up starts each time the panel comes on screen and writes the fields as it finds them, over
// whatever an earlier run left. New inputs (another value of the album) build the panel anew: fields
// cleared, `loading` set, sections collapsed, and a fresh look-up once on screen. A run that is
// superseded, or whose panel is gone, writes nothing more. GUI thread only.
class AlbumInfoView : public QScrollArea {
    Q_OBJECT

public:
    using Inputs = AlbumInfoLoader::Inputs;

    // Without look-ups given, the process's standard ones, whose MusicBrainz requests the panel withdraws
    // when a run is superseded or the panel goes.
    explicit AlbumInfoView(Inputs inputs, QWidget *parent = nullptr,
                           std::optional<AlbumInfoLoader::LookUps> lookUps = std::nullopt);

    const Inputs &inputs() const { return m_inputs; }
    // Takes up another value of the album; the same inputs change nothing.
    void setInputs(const Inputs &inputs);

    // One run of the look-up over the fields as they are; it supersedes any run still going.
    QCoro::Task<> loadInfo();

    const std::optional<MBRelease> &release() const { return m_found.release; }
    const std::optional<MBArtistInfo> &artistInfo() const { return m_found.artistInfo; }
    const std::optional<DiscogsRelease> &discogs() const { return m_found.discogs; }
    const std::optional<WikiSummary> &albumWiki() const { return m_found.albumWiki; }
    const std::optional<WikiSummary> &artistWiki() const { return m_found.artistWiki; }
    bool loading() const { return m_loading; }
    // Whether the release found is presented as the album's own edition (EditionMatch::panelMatchesEdition).
    bool mbMatchesEdition() const;

    void setRelease(const std::optional<MBRelease> &release);
    void setArtistInfo(const std::optional<MBArtistInfo> &artistInfo);
    void setDiscogs(const std::optional<DiscogsRelease> &discogs);
    void setAlbumWiki(const std::optional<WikiSummary> &summary);
    void setArtistWiki(const std::optional<WikiSummary> &summary);
    void setLoading(bool loading);

    // The expansion of the four collapsible sections.
    enum class Section { FullRelease, Discogs, Credits, Members };
    bool isExpanded(Section section) const { return m_expanded.at(int(section)); }
    void setExpanded(Section section, bool expanded);
    // The section's widget while it is shown, else null.
    CollapsibleSection *section(Section section) const;

    // The names of the column's items in order ("loading", "releaseBadge", "discogsBadge", "albumWiki",
    // "artistWiki", "details", "section:<title>", "noInfo").
    QStringList shownItems() const;

    // As tall as the content at that width, up to a bound past which it scrolls.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    // The address the "MusicBrainz" link opens for a release id: the MusicBrainz site's release page.
    static QString musicBrainzReleaseUrl(const QString &releaseId);
    // The credit lines: each role (whole, as written) once in code-point order, its words capitalised,
    // with its names in credit order joined by ", ".
    static QList<QPair<QString, QString>> creditLines(const QList<MBRelease::Credit> &credits);

Q_SIGNALS:
    void loadingChanged();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    void addItem(QWidget *item, const QString &name);
    QWidget *releaseSummaryBadge(const MBRelease &release);
    QWidget *discogsSummaryBadge(const DiscogsRelease &discogs);
    QWidget *wikiSection(const QString &title, const WikiSummary &summary);
    void addCollapsibleSection(const QString &title, Section flag, QWidget *content);
    QWidget *releaseSection(const MBRelease &release);
    QWidget *discogsSection(const DiscogsRelease &discogs);
    QWidget *creditsSection(const QList<MBRelease::Credit> &credits);
    QWidget *membersSection(const MBArtistInfo &artist);

    Inputs m_inputs;
    std::optional<AlbumInfoLoader::LookUps> m_lookUps;
    AlbumInfoLoader::Found m_found;
    bool m_loading = true;
    QList<bool> m_expanded{false, false, false, false};
    QList<CollapsibleSection *> m_sections{nullptr, nullptr, nullptr, nullptr};
    quint64 m_generation = 0;
    RequestHold m_requests; // of the web requests of this generation's run

    QWidget *m_content;
    QVBoxLayout *m_column;
};
