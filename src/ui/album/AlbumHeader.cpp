#include "ui/album/AlbumHeader.h"

#include "services/EditionMatch.h"
#include "ui/album/AlbumActionRow.h"
#include "ui/album/AlbumDetailView.h"
#include "ui/album/AlbumInfoView.h"
#include "ui/album/AlbumMaintenance.h"
#include "ui/album/AlbumPageState.h"
#include "ui/album/MetadataGrid.h"
#include "ui/kit/ClickableText.h"
#include "ui/kit/TextLabel.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr int titleLines = 3;

QWidget *emptySlot(const char *name, QWidget *parent)
{
    auto *slot = new QWidget(parent);
    slot->setObjectName(QLatin1String(name));
    auto *column = new QVBoxLayout(slot);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    return slot;
}

} // namespace

QList<AlbumFacts::Fact> AlbumHeader::factsOf(const AlbumDetailView &page)
{
    const AlbumPageState &state = *page.state();
    AlbumFacts::Sources sources;
    sources.release.album = page.album();
    sources.release.fileTags = state.fileTags();
    sources.release.mbRelease = state.mbRelease();
    sources.release.dgRelease = state.dgRelease();
    sources.release.mbMatchesEdition =
        EditionMatch::mbMatchesEdition(page.album(), sources.release.fileTags, sources.release.mbRelease);
    sources.liveAvgDR = page.liveAlbum().avgDR;
    sources.artworkCount = state.artworkCount();
    return AlbumFacts::facts(sources);
}

AlbumHeader::AlbumHeader(AlbumDetailView *page, QWidget *parent)
    : QWidget(parent), m_page(page), m_maintenance(new AlbumMaintenance(page))
{
    setObjectName(QStringLiteral("albumHeader"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(20);

    auto *titleColumn = new QWidget(this);
    titleColumn->setObjectName(QStringLiteral("titleColumn"));
    titleColumn->setMinimumWidth(200);
    auto *column = new QVBoxLayout(titleColumn);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    const AlbumDetailView::Actions &actions = page->actions();
    m_date = new ClickableText(QString(), TextStyle::Subheadline, {}, SystemColor::Secondary, titleColumn);
    m_date->setObjectName(QStringLiteral("headerDate"));
    connect(m_date, &QAbstractButton::clicked, this, [this] { m_page->actions().onSearch(m_date->text()); });
    column->addWidget(m_date, 0, Qt::AlignLeft);

    m_title =
        new TextLabel(QString(), TextStyle::LargeTitle, TextStyles::Bold, SystemColor::Primary, titleColumn);
    m_title->setObjectName(QStringLiteral("headerTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    m_title->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Lines past the third are cut off.
    m_title->setMaximumHeight(titleLines * QFontMetrics(m_title->font()).lineSpacing());
    column->addWidget(m_title);

    m_artist = new ClickableText(QString(), TextStyle::Title3, {}, SystemColor::Secondary, titleColumn);
    m_artist->setObjectName(QStringLiteral("headerArtist"));
    m_artist->setMinimumHeight(QFontMetrics(m_artist->label()->font()).height());
    connect(m_artist, &QAbstractButton::clicked, this,
            [this] { m_page->actions().onSearch(m_artist->text()); });
    column->addWidget(m_artist, 0, Qt::AlignLeft);

    column->addSpacing(8);
    m_actions = new AlbumActionRow(page, m_maintenance, titleColumn);
    column->addWidget(m_actions);

    column->addSpacing(12);
    MetadataGrid::Links links{actions.onSelectFormat, actions.onSelectLabel, actions.onSelectCountry,
                              actions.onSelectProducer};
    m_grid = new MetadataGrid(std::move(links), titleColumn);
    m_grid->setObjectName(QStringLiteral("metadataGrid"));
    column->addWidget(m_grid);

    m_pressingBadgeSlot = emptySlot("pressingBadgeSlot", titleColumn);
    m_pressingBadgeSlot->layout()->setContentsMargins(0, 12, 0, 0);
    m_pressingBadgeSlot->hide();
    column->addWidget(m_pressingBadgeSlot);
    column->addStretch(1);
    row->addWidget(titleColumn, 0, Qt::AlignTop);

    m_infoPanelSlot = emptySlot("infoPanelSlot", this);
    m_infoView = new AlbumInfoView(AlbumInfoLoader::Inputs::fromAlbum(page->album()), m_infoPanelSlot);
    m_infoPanelSlot->layout()->addWidget(m_infoView);
    row->addWidget(m_infoPanelSlot, 1, Qt::AlignTop);
    m_coverSlot = emptySlot("coverSlot", this);
    row->addWidget(m_coverSlot, 0, Qt::AlignTop);

    AlbumPageState *state = page->state();
    connect(page, &AlbumDetailView::albumChanged, this, &AlbumHeader::showAlbum);
    connect(page, &AlbumDetailView::liveAlbumChanged, this, &AlbumHeader::showFacts);
    for (auto signal : {&AlbumPageState::fileTagsChanged, &AlbumPageState::mbReleaseChanged,
                        &AlbumPageState::dgReleaseChanged, &AlbumPageState::artworkCountChanged})
        connect(state, signal, this, &AlbumHeader::showFacts);
    showAlbum();
}

void AlbumHeader::showAlbum()
{
    const Album &album = m_page->album();
    m_date->setText(album.date);
    m_date->setVisible(!album.date.isEmpty());
    m_title->setText(album.title);
    m_artist->setText(album.artist);
    m_infoView->setInputs(AlbumInfoLoader::Inputs::fromAlbum(album));
    showFacts();
}

void AlbumHeader::showFacts()
{
    m_grid->setFacts(factsOf(*m_page));
}
