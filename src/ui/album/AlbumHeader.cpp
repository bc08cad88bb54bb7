/*
 * Builds the album page's header and keeps its three columns arranged to fit its width. The
 * constructor builds the title column, the information panel slot and the cover slot, then
 * arrange() places them in one grid layout; each resize chooses the arrangement again from the
 * width and the cover slot's size hint. The facts grid is refilled through facts() from the
 * header's album, its live DR and the page state's tags, releases and artwork count. This happens
 * on setAlbum, on setLiveAvgDR and on any of four page-state signals.
 */
#include "ui/album/AlbumHeader.h"

#include "services/EditionMatch.h"
#include "ui/album/AlbumActionRow.h"
#include "ui/album/AlbumInfoView.h"
#include "ui/album/AlbumMaintenance.h"
#include "ui/album/AlbumPageState.h"
#include "ui/album/MetadataGrid.h"
#include "ui/kit/BareLayouts.h"
#include "ui/kit/ClickableText.h"
#include "ui/kit/LineLimitedLabel.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QVBoxLayout>

namespace {

// The number of lines the title label may take before it is cut.
constexpr int titleLines = 3;

// The object name lets the slot be found by name; the 6 px column is where a section later adds
// its widgets.
QWidget *emptySlot(const char *name, QWidget *parent)
{
    auto *slot = new QWidget(parent);
    slot->setObjectName(QLatin1String(name));
    bareColumn(slot, 6);
    return slot;
}

} // namespace

QList<AlbumFacts::Fact> AlbumHeader::facts() const
{
    AlbumFacts::Sources sources;
    sources.release.album = m_album;
    sources.release.fileTags = m_state->fileTags();
    sources.release.mbRelease = m_state->mbRelease();
    sources.release.dgRelease = m_state->dgRelease();
    // The edition match is computed again on each call, so the catalogue and country rows follow
    // new tags or releases.
    sources.release.mbMatchesEdition =
        EditionMatch::mbMatchesEdition(m_album, sources.release.fileTags, sources.release.mbRelease);
    sources.liveAvgDR = m_liveAvgDR;
    sources.artworkCount = m_state->artworkCount();
    return AlbumFacts::facts(sources);
}

AlbumHeader::AlbumHeader(const Album &album, AlbumPageState *state, AlbumMaintenance *maintenance,
                         Links links, QWidget *parent)
    : QWidget(parent), m_album(album), m_state(state), m_onSearch(std::move(links.onSearch)),
      m_maintenance(maintenance)
{
    setObjectName(QStringLiteral("albumHeader"));
    m_columns = new QGridLayout(this);
    m_columns->setContentsMargins(0, 0, 0, 0);
    m_columns->setSpacing(columnSpacing);

    auto *titleColumn = new QWidget(this);
    m_titleColumn = titleColumn;
    titleColumn->setObjectName(QStringLiteral("titleColumn"));
    titleColumn->setMinimumWidth(minimumTitleWidth);
    auto *column = bareColumn(titleColumn, 6);

    m_date = new ClickableText(QString(), TextStyle::Subheadline, {}, SystemColor::Secondary, titleColumn);
    m_date->setObjectName(QStringLiteral("headerDate"));
    // The search uses the text the link shows at click time, so it follows later setAlbum calls.
    connect(m_date, &QAbstractButton::clicked, this, [this] { m_onSearch(m_date->text()); });
    column->addWidget(m_date, 0, Qt::AlignLeft);

    m_title = new LineLimitedLabel(QString(), titleLines, TextStyle::LargeTitle, TextStyles::Bold,
                                   SystemColor::Primary, titleColumn);
    m_title->setObjectName(QStringLiteral("headerTitle"));
    column->addWidget(m_title);

    m_artist = new ClickableText(QString(), TextStyle::Title3, {}, SystemColor::Secondary, titleColumn);
    m_artist->setObjectName(QStringLiteral("headerArtist"));
    // The artist link keeps one line of height even when its text is empty.
    m_artist->setMinimumHeight(QFontMetrics(m_artist->label()->font()).height());
    connect(m_artist, &QAbstractButton::clicked, this, [this] { m_onSearch(m_artist->text()); });
    column->addWidget(m_artist, 0, Qt::AlignLeft);

    column->addSpacing(8);
    m_actions = new AlbumActionRow(album, state, m_maintenance, titleColumn);
    column->addWidget(m_actions);

    column->addSpacing(12);
    m_grid = new MetadataGrid(std::move(links.facts), titleColumn);
    m_grid->setObjectName(QStringLiteral("metadataGrid"));
    column->addWidget(m_grid);

    m_pressingBadgeSlot = emptySlot("pressingBadgeSlot", titleColumn);
    // The badge slot gets a 12 px top gap and stays hidden until a section fills it.
    m_pressingBadgeSlot->layout()->setContentsMargins(0, 12, 0, 0);
    m_pressingBadgeSlot->hide();
    column->addWidget(m_pressingBadgeSlot);
    column->addStretch(1);

    m_infoPanelSlot = emptySlot("infoPanelSlot", this);
    // The panel starts from the constructor's album; setAlbum later hands it new inputs.
    m_infoView = new AlbumInfoView(AlbumInfoLoader::Inputs::fromAlbum(album), m_infoPanelSlot);
    m_infoPanelSlot->layout()->addWidget(m_infoView);
    m_coverSlot = emptySlot("coverSlot", this);
    // Whatever the arrangement, the header asks for no more than the title column's width, so that the
    // page can hand it a narrow width and the header can stand its columns for it.
    setMinimumWidth(minimumTitleWidth);
    // m_arranged is still false here, so this first call places the widgets even though
    // m_arrangement already defaults to OneRow.
    arrange(Arrangement::OneRow);

    // Any of these four changes reruns showFacts on the whole fact list.
    for (auto signal : {&AlbumPageState::fileTagsChanged, &AlbumPageState::mbReleaseChanged,
                        &AlbumPageState::dgReleaseChanged, &AlbumPageState::artworkCountChanged})
        connect(state, signal, this, &AlbumHeader::showFacts);
    // The action row must be built before this call, because setAlbum updates it.
    setAlbum(album);
}

AlbumHeader::Arrangement AlbumHeader::arrangementFor(int width, int coverWidth)
{
    // Worked example with a 300 px cover: OneRow needs 200 + 240 + 300 + 40 = 780 px, and
    // PanelBelow needs 200 + 300 + 20 = 520 px. So a width of 600 gives PanelBelow and 500 gives
    // Stacked.
    if (width >= minimumTitleWidth + minimumPanelWidth + coverWidth + 2 * columnSpacing)
        return Arrangement::OneRow;
    if (width >= minimumTitleWidth + coverWidth + columnSpacing)
        return Arrangement::PanelBelow;
    return Arrangement::Stacked;
}

void AlbumHeader::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The cover's width is taken from the cover slot's size hint, so the choice follows whatever
    // the cover section put in it.
    arrange(arrangementFor(width(), m_coverSlot->sizeHint().width()));
}

void AlbumHeader::arrange(Arrangement arrangement)
{
    // The layout is rebuilt only when the arrangement changes, except on the first call.
    if (m_arranged && arrangement == m_arrangement)
        return;
    m_arranged = true;
    m_arrangement = arrangement;
    // All three widgets are taken out first. Stretch and minimum width are then reset on all three
    // columns, because an earlier arrangement may have set them on columns the new one does not
    // use.
    for (QWidget *part : {m_titleColumn, m_infoPanelSlot, m_coverSlot})
        m_columns->removeWidget(part);
    for (int i = 0; i < 3; ++i) {
        m_columns->setColumnStretch(i, 0);
        m_columns->setColumnMinimumWidth(i, 0);
    }
    switch (arrangement) {
    case Arrangement::OneRow:
        m_columns->addWidget(m_titleColumn, 0, 0, Qt::AlignTop);
        m_columns->addWidget(m_infoPanelSlot, 0, 1, Qt::AlignTop);
        m_columns->addWidget(m_coverSlot, 0, 2, Qt::AlignTop);
        m_columns->setColumnStretch(1, 1);
        // The panel keeps a readable width; the title column gives way to it.
        m_columns->setColumnMinimumWidth(1, minimumPanelWidth);
        break;
    case Arrangement::PanelBelow:
        m_columns->addWidget(m_titleColumn, 0, 0, Qt::AlignTop);
        m_columns->addWidget(m_coverSlot, 0, 1, Qt::AlignTop);
        // The panel spans both columns of the second row.
        m_columns->addWidget(m_infoPanelSlot, 1, 0, 1, 2, Qt::AlignTop);
        m_columns->setColumnStretch(0, 1);
        break;
    case Arrangement::Stacked:
        // In the narrowest layout the cover is centred above the title column.
        m_columns->addWidget(m_coverSlot, 0, 0, Qt::AlignTop | Qt::AlignHCenter);
        m_columns->addWidget(m_titleColumn, 1, 0, Qt::AlignTop);
        m_columns->addWidget(m_infoPanelSlot, 2, 0, Qt::AlignTop);
        m_columns->setColumnStretch(0, 1);
        break;
    }
}

void AlbumHeader::setAlbum(const Album &album)
{
    m_album = album;
    m_actions->setAlbum(album);
    m_date->setText(album.date);
    m_date->setVisible(!album.date.isEmpty());
    m_title->setText(album.title);
    m_artist->setText(album.artist);
    m_infoView->setInputs(AlbumInfoLoader::Inputs::fromAlbum(album));
    // m_album must be assigned before this call, because facts() reads it.
    showFacts();
}

void AlbumHeader::setLiveAvgDR(std::optional<qint64> dr)
{
    m_liveAvgDR = dr;
    showFacts();
}

void AlbumHeader::showFacts()
{
    // The complete list is handed over on every call.
    m_grid->setFacts(facts());
}
