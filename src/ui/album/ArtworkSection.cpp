/*
 * Builds the album page's artwork strip: a toggle button above a horizontal scroll area of
 * thumbnails. The section adds itself to its slot's layout and shows or hides the whole slot by
 * the number of artwork paths. Clicking the toggle only flips the page state's showArtwork flag.
 * The state's artworkPathsChanged and showArtworkChanged signals then drive showPaths and
 * showOpen, so the widgets always follow the state. Thumbnails are rebuilt only when the strip is
 * open and the paths differ from those the current thumbnails were made for.
 */
#include "ui/album/ArtworkSection.h"

#include "ui/album/AlbumPageInset.h"
#include "ui/album/AlbumPageState.h"
#include "ui/albums/ArtworkThumbnail.h"
#include "ui/kit/BareLayouts.h"
#include "ui/kit/PlainButton.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/kit/TextLabel.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

ArtworkSection::ArtworkSection(AlbumPageState *state, QWidget *slot)
    : QWidget(slot), m_state(state), m_slot(slot)
{
    setObjectName(QStringLiteral("artworkSection"));
    auto *column = bareColumn(this, 6);

    m_toggle = new PlainButton(this);
    m_toggle->setObjectName(QStringLiteral("artworkToggle"));
    m_toggle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_toggle->labelRow()->setSpacing(6);
    m_chevron = new SymbolLabel(QStringLiteral("chevron.right"), TextStyle::Caption2, m_toggle);
    m_chevron->setColor(SystemColor::Secondary);
    auto *photo = new SymbolLabel(QStringLiteral("photo.on.rectangle.angled"), TextStyle::Caption, m_toggle);
    photo->setColor(SystemColor::Secondary);
    m_title =
        new TextLabel(QString(), TextStyle::Caption, TextStyles::Bold, SystemColor::Secondary, m_toggle);
    m_toggle->addLabelWidget(m_chevron);
    m_toggle->addLabelWidget(photo);
    m_toggle->addLabelWidget(m_title);
    m_toggle->labelRow()->addStretch(1);
    auto *toggleRow = new QHBoxLayout;
    toggleRow->setContentsMargins(kAlbumPageInset, 8, kAlbumPageInset, 0);
    toggleRow->addWidget(m_toggle);
    column->addLayout(toggleRow);
    connect(m_toggle, &QAbstractButton::clicked, this,
            [this] { m_state->setShowArtwork(!m_state->showArtwork()); });

    m_strip = new QScrollArea(this);
    m_strip->setObjectName(QStringLiteral("artworkStrip"));
    m_strip->setFrameShape(QFrame::NoFrame);
    m_strip->setWidgetResizable(true);
    m_strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_strip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_row = new QWidget(m_strip);
    auto *row = new QHBoxLayout(m_row);
    row->setContentsMargins(kAlbumPageInset, 0, kAlbumPageInset, 8);
    row->setSpacing(8);
    // The stretch stays last and showOpen inserts thumbnails before it, so they pack to the left
    // when they are narrower than the strip.
    row->addStretch(1);
    m_strip->setWidget(m_row);
    // The height covers the thumbnails, the 8 px bottom margin and the horizontal scroll bar's
    // height. The as-needed bar therefore neither covers the thumbnails nor changes the strip's
    // height when it appears.
    m_strip->setFixedHeight(ArtworkThumbnail::kHeight + 8 +
                            m_strip->horizontalScrollBar()->sizeHint().height());
    column->addWidget(m_strip);

    // The slot must already have a layout; showPaths later hides or shows the slot itself, not
    // just this widget.
    slot->layout()->addWidget(this);
    connect(state, &AlbumPageState::artworkPathsChanged, this, &ArtworkSection::showPaths);
    connect(state, &AlbumPageState::showArtworkChanged, this, &ArtworkSection::showOpen);
    // Runs once so the title, the slot's visibility and the chevron match the state at
    // construction.
    showPaths();
}

QString ArtworkSection::toggleText() const
{
    return m_title->text();
}

QList<ArtworkThumbnail *> ArtworkSection::thumbnails() const
{
    // Direct children only, which are exactly the thumbnails inserted into m_row by showOpen.
    return m_row->findChildren<ArtworkThumbnail *>(QString(), Qt::FindDirectChildrenOnly);
}

void ArtworkSection::showPaths()
{
    const QStringList paths = m_state->artworkPaths();
    // Example: 3 paths give "Artwork (3 images)". With 1 path the slot is hidden below, so the
    // title is not seen.
    m_title->setText(QStringLiteral("Artwork (%1 images)").arg(paths.size()));
    m_slot->setVisible(paths.size() >= 2);
    // Called after a path change so an open strip rebuilds its thumbnails for the new list.
    showOpen();
}

void ArtworkSection::showOpen()
{
    const bool open = m_state->showArtwork();
    m_chevron->setSymbol(open ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"));
    m_strip->setVisible(open);
    const QStringList paths = m_state->artworkPaths();
    // A closed strip builds nothing, and m_shownPaths keeps the last built list. Reopening with
    // unchanged paths reuses the existing thumbnails.
    if (!open || paths == m_shownPaths)
        return;
    qDeleteAll(thumbnails());
    auto *row = static_cast<QHBoxLayout *>(m_row->layout());
    // Inserting at index i places each thumbnail in path order ahead of the trailing stretch.
    for (qsizetype i = 0; i < paths.size(); ++i)
        row->insertWidget(int(i), new ArtworkThumbnail(paths.at(i), m_row), 0, Qt::AlignVCenter);
    m_shownPaths = paths;
}
