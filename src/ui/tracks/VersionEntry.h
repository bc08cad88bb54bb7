#pragma once

#include "audio/AudioQualityScore.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class ChipLabel;

// One entry of the versions popover: a version of a track with its album, its score and its markers.
// Left to right: a play button (for the row's own version, the speaker symbol instead), the album title
// (a button when albums can be opened) followed by the markers BEST, PREFERRED and CURRENT that apply, and
// under it the format chip, the album's date, the DR ("DR?" when unknown) and "<total>pts"; at the end,
// when preferred versions can be set, the "Set as preferred version" button. The entry is tinted green
// when best, else red when its badge is a warning.
class VersionEntry : public QWidget {
    Q_OBJECT

public:
    // What the entry's buttons call; an empty function leaves its button out (the play button excepted).
    struct Actions {
        std::function<void(const QString &file)> onPlayFile;
        std::function<void(const QString &file)> onSetPreferred;
        std::function<void(const Album &album)> onSelectAlbum;
    };

    VersionEntry(const AudioQualityScore::RankedVersion &version, bool isOwn, bool isPreferred,
                 const Actions &actions, QWidget *parent = nullptr);

    QString file() const { return m_file; }
    void setPreferred(bool preferred);

    // The markers shown, in order ("BEST", "PREFERRED", "CURRENT").
    QStringList markers() const;
    // The tint behind the entry; invalid when none.
    QColor tint() const;
    // The DR text ("DR12" or "DR?") and the score text ("78pts").
    QString drText() const;
    QString pointsText() const;

    static QString drText(const Track &track);
    static QString pointsText(int total);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildLeading(const Actions &actions);
    QWidget *buildTitleLine(const AudioQualityScore::RankedVersion &version, const Actions &actions);
    QWidget *buildDetailLine(const AudioQualityScore::RankedVersion &version);

    QString m_file;
    bool m_isBest;
    bool m_isOwn;
    AudioQualityScore::Badge m_badge;
    QString m_drText;
    QString m_pointsText;
    ChipLabel *m_best = nullptr;
    ChipLabel *m_preferred = nullptr;
    ChipLabel *m_current = nullptr;
};
