/*
 * Lays out the shared profile and runs its one-time look-up. The constructor stacks the back bar,
 * the header, the loading row and the hidden sections in a scroll area. The first show starts
 * loadInfo, which awaits the profiles, then the summary, then the picture. After each result it
 * redraws the header and sections through showInfo. finishLoading then swaps the loading row for
 * the sections and signals the end.
 */
#include "ui/browsers/ProfilePage.h"

#include "ui/browsers/ArtistHeader.h"
#include "ui/browsers/ArtistInfoSections.h"
#include "ui/browsers/ArtistLookup.h"
#include "ui/browsers/PanelParts.h"
#include "ui/kit/BareLayouts.h"

#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

ProfilePage::ProfilePage(Setup setup, QWidget *parent) : QWidget(parent), m_name(setup.name)
{
    auto *page = bareColumn(this, 0);
    page->addWidget(PanelParts::backBar(setup.backTitle, setup.backButton, std::move(setup.onBack), this));

    auto *content = new QWidget;
    // Subclasses add their own parts to this column after the header, the loading row and the
    // sections, which are added here first.
    m_column = bareColumn(content, 0);
    m_header = new ArtistHeader(m_name, setup.look, content);
    m_column->addWidget(m_header);
    m_loadingRow = PanelParts::loadingRow(content);
    m_column->addWidget(m_loadingRow);
    m_sections = new ArtistInfoSections(content);
    m_sections->setObjectName(QStringLiteral("infoSections"));
    // Kept hidden until finishLoading, so only the loading row shows while the look-ups run.
    m_sections->hide();
    m_column->addWidget(m_sections);
    m_scroll = PanelParts::scrollArea(content, this);
    page->addWidget(m_scroll, 1);
}

void ProfilePage::showInfo()
{
    const ArtistHeaderModel model = headerModel();
    m_header->setModel(model);
    m_sections->setModel(model);
}

void ProfilePage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Later shows, such as after a hide, do not look the name up again.
    if (m_started)
        return;
    m_started = true;
    // The task is not awaited here; it runs on by itself across the event loop.
    loadInfo();
}

QCoro::Task<> ProfilePage::loadInfo()
{
    const QString name = m_name;
    if (name.isEmpty()) {
        // An empty search would answer with some other artist.
        finishLoading();
        co_return;
    }
    // Each co_await can resume after the page is deleted; the QPointer is then null and the
    // coroutine stops without touching members.
    QPointer<ProfilePage> self(this);
    ArtistLookup::Profiles profiles = co_await ArtistLookup::profiles(name);
    if (!self)
        co_return;
    m_mbInfo = std::move(profiles.first);
    m_lastfm = std::move(profiles.second);
    showInfo();

    std::optional<WikiSummary> summary = co_await ArtistLookup::summary(m_mbInfo, name, m_wikiSummary);
    if (!self)
        co_return;
    m_wikiSummary = std::move(summary);
    showInfo();

    // A picture that was not found leaves m_picture empty and the header's placeholder in place;
    // loading still finishes.
    std::optional<QImage> picture = co_await lookUpPicture(name);
    if (!self)
        co_return;
    if (picture) {
        m_picture = *picture;
        m_header->setPicture(m_picture);
    }
    finishLoading();
}

void ProfilePage::finishLoading()
{
    m_loading = false;
    m_loadingRow->hide();
    m_sections->show();
    Q_EMIT loadingFinished();
}
