/*
 * Keeps the album page's column of other-edition rows in step with the list it is given.
 * setEditions does nothing for an equal list, and goes through replaceChangedRows when the ids
 * match in order. Otherwise it rebuilds every row. makeRow wires each row to the launcher and to
 * onOpenAlbum. showCover takes a row's cover from the shared loader or from the page state's kept
 * image, and the loader's loaded signal runs it again for matching rows.
 */
#include "ui/album/OtherEditionsSection.h"

#include "ui/album/AlbumActionRow.h"
#include "ui/album/AlbumPageInset.h"
#include "ui/album/AlbumPageState.h"
#include "ui/album/OtherEditionRow.h"
#include "ui/albums/AlbumCoverLoader.h"
#include "ui/kit/TextLabel.h"

#include <QLayout>
#include <QVBoxLayout>

#include <cmath>

OtherEditionsSection::OtherEditionsSection(AlbumPageState *state, AlbumActionRow *launcher,
                                           std::function<void(const Album &)> onOpenAlbum, QWidget *slot)
    : QWidget(slot), m_state(state), m_launcher(launcher), m_onOpenAlbum(std::move(onOpenAlbum)), m_slot(slot)
{
    setObjectName(QStringLiteral("otherEditionsSection"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(kAlbumPageInset, 0, kAlbumPageInset, 8);
    m_column->setSpacing(8);
    auto *heading = new TextLabel(QStringLiteral("Other editions"), TextStyle::Caption, TextStyles::Bold,
                                  SystemColor::Secondary, this);
    heading->setObjectName(QStringLiteral("otherEditionsHeading"));
    m_column->addWidget(heading);
    // The slot must already have a layout for the section to add itself to.
    slot->layout()->addWidget(this);

    // The loop does not stop at the first match, so each row with this edition id gets its cover
    // again.
    connect(&AlbumCoverLoader::shared(), &AlbumCoverLoader::loaded, this, [this](const QString &albumId) {
        for (OtherEditionRow *row : std::as_const(m_rows)) {
            if (row->edition().id == albumId)
                showCover(row);
        }
    });
}

void OtherEditionsSection::setEditions(const QList<Album> &editions)
{
    // An equal list leaves the existing rows and their covers untouched.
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
    // An empty list hides the whole slot, heading included.
    m_slot->setVisible(!editions.isEmpty());
}

bool OtherEditionsSection::replaceChangedRows(const QList<Album> &editions)
{
    // Example: shown ids [a, b] and new ids [a, b], with only b's values changed, replace row 1
    // alone. New ids [b, a] or [a] return false and force a full rebuild.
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
        // The heading sits at layout index 0, so the new row is inserted at the old row's own
        // layout index, and the old row is deleted only after that.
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
    // The edition is captured by value, so the actions keep its folder after the list it came from
    // is gone.
    actions.onAnalyze = [this, edition] {
        m_launcher->openInAnalysisApplication({AlbumActionRow::folderPathOf(edition)});
    };
    actions.onCompare = [this, edition] {
        m_launcher->openInAnalysisApplication(
            {m_launcher->albumFolderPath(), AlbumActionRow::folderPathOf(edition)});
    };
    auto *row = new OtherEditionRow(edition, std::move(actions), this);
    connect(row, &OtherEditionRow::clicked, this, [this, edition] {
        if (m_onOpenAlbum)
            m_onOpenAlbum(edition);
    });
    return row;
}

void OtherEditionsSection::showCover(OtherEditionRow *row)
{
    const Album &edition = row->edition();
    // Example: at a ratio of 1.25 the 40 px cover is asked for at 50 pixels, and at 1.5 at 60
    // pixels.
    const qreal ratio = devicePixelRatioF();
    const int pixels = int(std::lround(OtherEditionRow::kCoverSide * ratio));
    AlbumCoverLoader &loader = AlbumCoverLoader::shared();
    const AlbumCoverLoader::Cover cover =
        loader.cover(edition, pixels, ratio, OtherEditionRow::kCoverCornerRadius);
    if (cover.state == AlbumCoverLoader::State::Loaded) {
        QPixmap picture = cover.pixmap;
        picture.setDevicePixelRatio(ratio);
        // Storing the loaded image lets a row rebuilt later show it at once, before the loader
        // answers.
        m_state->setOtherEditionCover(edition.id, picture.toImage());
        row->setCover(picture);
        return;
    }
    // A cover kept from an earlier row of this edition shows while the loader looks.
    if (const QImage kept = m_state->otherEditionCovers().value(edition.id); !kept.isNull())
        row->setCover(QPixmap::fromImage(kept));
    // Only the Unknown state sends a request; any other state that is not Loaded asks for nothing.
    if (cover.state == AlbumCoverLoader::State::Unknown)
        loader.request(edition, pixels, ratio, this, OtherEditionRow::kCoverCornerRadius);
}
