/*
 * Builds the list and the add section once; refresh then lists the music folder again at every
 * show and after each successful change, replacing all rows. updateView derives the empty text and
 * the error line from m_sources and m_errorMessage. addSource and removeSource both clear the old
 * error first and end in finishChange, which either shows the new error or refreshes the list.
 */
#include "ui/settings/MusicSourcesTab.h"

#include "core/AppSettings.h"
#include "core/MusicSources.h"
#include "player/MusicSourceChanges.h"
#include "ui/kit/BareLayouts.h"
#include "ui/kit/OneLineLabel.h"
#include "ui/kit/SymbolButton.h"
#include "ui/kit/TextLabel.h"
#include "ui/setup/FolderChooser.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

MusicSourcesTab::MusicSourcesTab(QWidget *parent) : SettingsForm(parent)
{
    QVBoxLayout *list = addSection(QStringLiteral("Music sources"), QStringLiteral("sourcesSection"));
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(8);
    list->addLayout(m_rows);
    m_empty = new TextLabel({}, TextStyle::Body, {}, SystemColor::Secondary);
    m_empty->setObjectName(QStringLiteral("noSourcesLabel"));
    m_empty->setWordWrap(true);
    m_empty->setContentsMargins(0, 4, 0, 4);
    list->addWidget(m_empty);

    QVBoxLayout *actions = addSection({}, QStringLiteral("addSection"));
    auto *row = new QHBoxLayout;
    auto *add = new QPushButton(QStringLiteral("Add source..."));
    add->setObjectName(QStringLiteral("addSourceButton"));
    connect(add, &QPushButton::clicked, this, &MusicSourcesTab::addSource);
    row->addWidget(add);
    row->addStretch(1);
    m_error = caption({}, SystemColor::Red, QStringLiteral("sourceErrorLabel"));
    m_error->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The error gets stretch 2 against the spacer's 1, so it takes most of the room beside the
    // button, right-aligned.
    row->addWidget(m_error, 2);
    actions->addLayout(row);
    actions->addWidget(
        caption(QStringLiteral("Sources are linked as symlinks inside MPD's music_directory. Adding or "
                               "removing sources triggers 'mpd update'."),
                SystemColor::Tertiary));
    updateView();
}

void MusicSourcesTab::showEvent(QShowEvent *event)
{
    SettingsForm::showEvent(event);
    // Listing again at each show picks up links changed outside the tab and a library path changed
    // in another tab.
    refresh();
}

void MusicSourcesTab::refresh()
{
    m_sources = MusicSources::listMusicFolder(AppSettings::shared()->musicLibraryPath());
    // Deleting each row widget also deletes its labels and button; this must run before new rows
    // are added.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const MusicSource &source : std::as_const(m_sources))
        m_rows->addWidget(sourceRow(source));
    updateView();
}

QString MusicSourcesTab::emptyText(const QString &folder)
{
    // A folder that cannot hold sources gives its own reason, which wins over the "No sources"
    // text.
    if (const std::optional<QString> problem = MusicSources::musicFolderProblem(folder))
        return *problem;
    const QString text = QStringLiteral("No sources configured in ") + folder;
    // Example: a missing folder "/srv/music" gives "No sources configured in /srv/music (the
    // folder does not exist yet; adding a source creates it)".
    if (!QFileInfo(folder).isDir())
        return text + QStringLiteral(" (the folder does not exist yet; adding a source creates it)");
    return text;
}

void MusicSourcesTab::updateView()
{
    m_empty->setVisible(m_sources.isEmpty());
    // The text is set even while hidden, so it is current whenever the list becomes empty.
    m_empty->setText(emptyText(AppSettings::shared()->musicLibraryPath()));
    m_error->setVisible(m_errorMessage.has_value());
    m_error->setText(m_errorMessage.value_or(QString()));
}

void MusicSourcesTab::showError()
{
    updateView();
    // The error sits under the list, which may reach below the visible part of the tab.
    widget()->layout()->activate();
    ensureWidgetVisible(m_error);
}

QWidget *MusicSourcesTab::sourceRow(const MusicSource &source)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("source-") + source.name);
    auto *layout = bareRow(row);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new OneLineLabel(source.name, TextStyle::Body, TextStyles::Medium));
    auto *target = new OneLineLabel(source.target, TextStyle::Caption, {}, SystemColor::Secondary);
    target->setObjectName(QStringLiteral("target"));
    target->setElideMode(Qt::ElideMiddle);
    texts->addWidget(target);
    layout->addLayout(texts, 1);
    auto *remove = new SymbolButton(QStringLiteral("minus.circle"));
    remove->setObjectName(QStringLiteral("remove-") + source.name);
    remove->setColor(SystemColor::Red);
    remove->setToolTip(QStringLiteral("Remove source (only deletes the symlink, not the files)"));
    // The source is copied into the lambda, so removal does not depend on m_sources, which refresh
    // replaces.
    connect(remove, &SymbolButton::clicked, this, [this, source] { removeSource(source); });
    layout->addWidget(remove);
    return row;
}

void MusicSourcesTab::addSource()
{
    m_errorMessage.reset();
    // Hides the old error before the folder chooser opens.
    updateView();
    const std::optional<QString> chosen = FolderChooser::choose(
        this, QStringLiteral("Add source"), QStringLiteral("Select a folder with music to link in MPD"));
    // A cancelled choice changes nothing, apart from the error already cleared.
    if (!chosen)
        return;
    finishChange(MusicSourceChanges::add(*chosen));
}

void MusicSourcesTab::removeSource(const MusicSource &source)
{
    m_errorMessage.reset();
    // No updateView here: both paths of finishChange end in one.
    finishChange(MusicSourceChanges::remove(source.name));
}

void MusicSourcesTab::finishChange(const Result<void> &change)
{
    if (!change) {
        m_errorMessage = QStringLiteral("Error: ") + change.error();
        showError();
        return;
    }
    refresh();
}
