#include "ui/album/OtherEditionsSection.h"

#include "ui/album/AlbumActionRow.h"
#include "ui/album/AlbumDetailView.h"
#include "ui/album/AlbumHeader.h"
#include "ui/album/AlbumPageState.h"
#include "ui/album/OtherEditionRow.h"
#include "ui/albums/AlbumCoverLoader.h"
#include "ui/kit/TextLabel.h"

#include <QLayout>
#include <QVBoxLayout>

#include <cmath>

OtherEditionsSection::OtherEditionsSection(AlbumDetailView *page, QWidget *slot)
    : QWidget(slot), m_page(page), m_slot(slot)
{
    setObjectName(QStringLiteral("otherEditionsSection"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(AlbumDetailView::kStandardInset, 0, AlbumDetailView::kStandardInset, 8);
    m_column->setSpacing(8);
    auto *heading = new TextLabel(QStringLiteral("Other editions"), TextStyle::Caption, TextStyles::Bold,
                                  SystemColor::Secondary, this);
    heading->setObjectName(QStringLiteral("otherEditionsHeading"));
    m_column->addWidget(heading);
    slot->layout()->addWidget(this);

    // The list comes from a search of the library that lands after the page is built, and again after
    // each change of the album or the library.
    connect(page, &AlbumDetailView::otherEditionsChanged, this, &OtherEditionsSection::showEditions);
    connect(&AlbumCoverLoader::shared(), &AlbumCoverLoader::loaded, this, [this](const QString &albumId) {
        for (OtherEditionRow *row : std::as_const(m_rows)) {
            if (row->edition().id == albumId)
                showCover(row);
        }
    });
    showEditions();
}

void OtherEditionsSection::showEditions()
{
    const QList<Album> &editions = m_page->otherEditions();
    if (editions == m_shown)
        return;
    if (replaceChangedRows(editions))
        return;
    m_shown = editions;
    qDeleteAll(m_rows);
    m_rows.clear();
    for (const Album &edition : editions) {
        OtherEditionRow *row = makeRow(edition);
        m_column->addWidget(row);
        m_rows.append(row);
        showCover(row);
    }
    m_slot->setVisible(!editions.isEmpty());
}

bool OtherEditionsSection::replaceChangedRows(const QList<Album> &editions)
{
    if (editions.size() != m_shown.size())
        return false;
    for (qsizetype i = 0; i < editions.size(); ++i) {
        if (editions.at(i).id != m_shown.at(i).id)
            return false;
    }
    for (qsizetype i = 0; i < editions.size(); ++i) {
        if (editions.at(i) == m_shown.at(i))
            continue;
        OtherEditionRow *old = m_rows.at(i);
        OtherEditionRow *row = makeRow(editions.at(i));
        m_column->insertWidget(m_column->indexOf(old), row);
        delete old;
        m_rows.replace(i, row);
        showCover(row);
    }
    m_shown = editions;
    return true;
}

OtherEditionRow *OtherEditionsSection::makeRow(const Album &edition)
{
    OtherEditionRow::Actions actions;
    actions.onPlayFile = [this](const QString &file) { m_page->actions().onPlayFile(file); };
    actions.onAnalyze = [this, edition] {
        m_page->header()->actionRow()->openInAnalysisApplication({AlbumActionRow::folderPathOf(edition)});
    };
    actions.onCompare = [this, edition] {
        AlbumActionRow *launcher = m_page->header()->actionRow();
        launcher->openInAnalysisApplication(
            {launcher->albumFolderPath(), AlbumActionRow::folderPathOf(edition)});
    };
    auto *row = new OtherEditionRow(edition, std::move(actions), this);
    connect(row, &OtherEditionRow::clicked, this, [this, edition] {
        if (m_page->actions().onOpenAlbum)
            m_page->actions().onOpenAlbum(edition);
    });
    return row;
}

void OtherEditionsSection::showCover(OtherEditionRow *row)
{
    const Album &edition = row->edition();
    AlbumPageState *state = m_page->state();
    const qreal ratio = devicePixelRatioF();
    const int pixels = int(std::lround(OtherEditionRow::kCoverSide * ratio));
    AlbumCoverLoader &loader = AlbumCoverLoader::shared();
    const AlbumCoverLoader::Cover cover =
        loader.cover(edition, pixels, ratio, OtherEditionRow::kCoverCornerRadius);
    if (cover.state == AlbumCoverLoader::State::Loaded) {
        QPixmap picture = cover.pixmap;
        picture.setDevicePixelRatio(ratio);
        state->setOtherEditionCover(edition.id, picture.toImage());
        row->setCover(picture);
        return;
    }
    // A cover kept from an earlier row of this edition shows while the loader looks.
    if (const QImage kept = state->otherEditionCovers().value(edition.id); !kept.isNull())
        row->setCover(QPixmap::fromImage(kept));
    if (cover.state == AlbumCoverLoader::State::Unknown)
        loader.request(edition, pixels, ratio, this, OtherEditionRow::kCoverCornerRadius);
}
