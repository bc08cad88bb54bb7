/*
 * A clickable row that lays out and paints its own RowText items. The constructor builds the row
 * layout with a column of the title over "artist — album", and sections then insert further parts
 * with addPart at positions relative to titleIndex. Each part is kept in m_texts with its Part tag
 * for lookup, and is registered with TextPane for painting. A left press followed by a left
 * release inside the row plays the file through QueueRequests.
 */
#include "ui/stats/PlayedTrackRow.h"

#include "ui/kit/BareLayouts.h"
#include "ui/kit/PointingHand.h"
#include "ui/kit/QueueRequests.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

PlayedTrackRow::PlayedTrackRow(const QString &file, const QString &title, const QString &artist,
                               const QString &album, QWidget *parent)
    : TextPane(parent), m_file(file)
{
    setObjectName(QStringLiteral("trackRow"));
    m_row = bareRow(this, 12);

    m_titleColumn = new QVBoxLayout;
    m_titleColumn->setSpacing(2);
    auto *titleText = new RowText(TextStyle::Callout, {}, SystemColor::Primary, RowText::Fit::Elided);
    titleText->setText(title);
    m_titleColumn->addItem(titleText);
    m_texts.append({Part::Title, titleText});
    addText(titleText);
    auto *detail = new RowText(TextStyle::Caption2, {}, SystemColor::Secondary, RowText::Fit::Elided);
    // An em dash always separates artist and album, even when either of them is empty.
    detail->setText(artist + QStringLiteral(" \u2014 ") + album);
    m_titleColumn->addItem(detail);
    m_texts.append({Part::Detail, detail});
    addText(detail);
    m_row->addLayout(m_titleColumn);
    m_row->setAlignment(m_titleColumn, Qt::AlignVCenter);
    PointingHand::apply(this);
}

int PlayedTrackRow::titleIndex() const
{
    return m_row->indexOf(m_titleColumn);
}

void PlayedTrackRow::addPart(Part part, RowText *text, int index)
{
    // An index of -1 makes insertItem append at the end.
    m_row->insertItem(index, text);
    m_texts.append({part, text});
    addText(text);
}

RowText *PlayedTrackRow::textItem(Part part) const
{
    // The first entry with the tag wins, so a part added twice leaves the later one unreachable
    // here.
    for (const auto &[which, text] : m_texts) {
        if (which == part)
            return text;
    }
    return nullptr;
}

QString PlayedTrackRow::text(Part part) const
{
    const RowText *item = textItem(part);
    return item ? item->text() : QString();
}

QRect PlayedTrackRow::textGeometry(Part part) const
{
    const RowText *item = textItem(part);
    return item ? item->geometry() : QRect();
}

void PlayedTrackRow::mousePressEvent(QMouseEvent *event)
{
    // Only a left press arms the click; any other press disarms it.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void PlayedTrackRow::mouseReleaseEvent(QMouseEvent *event)
{
    // A click needs both an armed press and a left release inside the row, so dragging out before
    // the release cancels it.
    const bool click =
        m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    // Cleared on every release, so the next click needs a fresh press.
    m_pressed = false;
    event->accept();
    if (click)
        QueueRequests::playFile(this, m_file);
}
