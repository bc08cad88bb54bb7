#pragma once

#include "audio/AudioQualityScore.h"
#include "ui/tracks/VersionEntry.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

// The content of a track row's versions popover: "Compare versions" over one entry per ranked version, in
// ranked order, with a divider between entries; 320 to 420 px wide. The entry whose file is the row's own
// track is marked CURRENT and shows the speaker instead of a play button. It follows the preferred files
// it is given, so after "Set as preferred version" the PREFERRED marker moves while it stays open.
class VersionsPopover : public QWidget {
    Q_OBJECT

public:
    VersionsPopover(const QList<AudioQualityScore::RankedVersion> &ranked, const QString &ownFile,
                    const QSet<QString> &preferredFiles, const VersionEntry::Actions &actions,
                    QWidget *parent = nullptr);

    const QList<VersionEntry *> &entries() const { return m_entries; }
    void setPreferredFiles(const QSet<QString> &files);

    static constexpr int minimumWidth = 320;
    static constexpr int maximumWidth = 420;

private:
    QList<VersionEntry *> m_entries;
};
