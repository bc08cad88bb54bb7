/*
 * Stacks a headline over one VersionEntry per ranked version. Each entry is told whether its file
 * equals the own file and whether the file is among the preferred files. m_entries keeps the
 * entries in ranked order so setPreferredFiles can move the PREFERRED marker later without
 * rebuilding anything.
 */
#include "ui/tracks/VersionsPopover.h"

#include "ui/kit/Divider.h"
#include "ui/kit/TextLabel.h"

#include <QVBoxLayout>

VersionsPopover::VersionsPopover(const QList<AudioQualityScore::RankedVersion> &ranked,
                                 const QString &ownFile, const QSet<QString> &preferredFiles,
                                 const VersionEntry::Actions &actions, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("versionsPopover"));
    setMinimumWidth(minimumWidth);
    setMaximumWidth(maximumWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(0);
    auto *title = new TextLabel(QStringLiteral("Compare versions"), TextStyle::Headline, {},
                                SystemColor::Primary, this);
    title->setContentsMargins(0, 0, 0, 8);
    column->addWidget(title);
    for (const AudioQualityScore::RankedVersion &version : ranked) {
        // A divider goes before every entry but the first, detected by m_entries already holding
        // one; three versions give two dividers.
        if (!m_entries.isEmpty()) {
            auto *divider = new Divider(this);
            column->addWidget(divider);
        }
        const QString &file = version.track.file;
        auto *entry =
            new VersionEntry(version, file == ownFile, preferredFiles.contains(file), actions, this);
        m_entries.append(entry);
        column->addWidget(entry);
    }
}

void VersionsPopover::setPreferredFiles(const QSet<QString> &files)
{
    // Only the PREFERRED marker is recomputed, by exact file-text match. Files in the set that
    // belong to no entry are ignored.
    for (VersionEntry *entry : std::as_const(m_entries))
        entry->setPreferred(files.contains(entry->file()));
}
