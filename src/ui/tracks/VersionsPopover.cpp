#include "ui/tracks/VersionsPopover.h"

#include "ui/kit/Divider.h"
#include "ui/kit/TextLabel.h"

#include <QVBoxLayout>

#include <utility>

VersionsPopover::VersionsPopover(const QList<AudioQualityScore::RankedVersion> &ranked,
                                 const QString &ownFile, const QSet<QString> &preferredFiles,
                                 const VersionEntry::Actions &actions, QWidget *parent)
    : QWidget(parent), m_ownFile(ownFile), m_preferredFiles(preferredFiles), m_actions(actions)
{
    setObjectName(QStringLiteral("versionsPopover"));
    setMinimumWidth(minimumWidth);
    setMaximumWidth(maximumWidth);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(12, 12, 12, 12);
    m_column->setSpacing(0);
    auto *title = new TextLabel(QStringLiteral("Compare versions"), TextStyle::Headline, {}, SystemColor::Primary, this);
    title->setContentsMargins(0, 0, 0, 8);
    m_column->addWidget(title);
    setRanked(ranked);
}

void VersionsPopover::setRanked(const QList<AudioQualityScore::RankedVersion> &ranked)
{
    qDeleteAll(std::exchange(m_entries, {}));
    qDeleteAll(std::exchange(m_dividers, {}));
    for (const AudioQualityScore::RankedVersion &version : ranked) {
        if (!m_entries.isEmpty()) {
            auto *divider = new Divider(this);
            m_dividers.append(divider);
            m_column->addWidget(divider);
        }
        const QString &file = version.track.file;
        auto *entry =
            new VersionEntry(version, file == m_ownFile, m_preferredFiles.contains(file), m_actions, this);
        m_entries.append(entry);
        m_column->addWidget(entry);
    }
}

void VersionsPopover::setPreferredFiles(const QSet<QString> &files)
{
    m_preferredFiles = files;
    for (VersionEntry *entry : std::as_const(m_entries))
        entry->setPreferred(files.contains(entry->file()));
}
