/*
 * Shows one found track as a row: a play button, the title over a credits line, an enqueue button,
 * the DR text and the duration. setTrack stores the track and fills the labels, hiding those with
 * nothing to show. Both buttons read the stored track's file when they are clicked, so they act on
 * the track set last.
 */
#include "ui/search/SearchTrackRow.h"

#include "core/Text.h"
#include "ui/kit/BareLayouts.h"
#include "ui/kit/DisplayRules.h"
#include "ui/kit/OneLineLabel.h"
#include "ui/kit/QueueRequests.h"
#include "ui/kit/SymbolButton.h"
#include "ui/search/SearchRowLayout.h"

#include <QHBoxLayout>

#include <cmath>

SearchTrackRow::SearchTrackRow(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("trackRow"));
    auto *row = SearchRowLayout::row(this);
    m_play = new SymbolButton(QStringLiteral("play.circle"), TextStyle::Caption, this);
    m_play->setObjectName(QStringLiteral("play"));
    m_play->setColor(SystemColor::Gray);
    // The file is read at click time, so rows given new tracks need no reconnecting.
    connect(m_play, &QAbstractButton::clicked, this, [this] { QueueRequests::playFile(this, m_track.file); });
    row->addWidget(m_play);

    m_title = new OneLineLabel({}, TextStyle::Body, {}, SystemColor::Primary, this);
    auto *credits = new QWidget(this);
    // Artist, separator and album sit 4 px apart; the stretch keeps them at the leading edge when
    // the line is wider.
    auto *line = bareRow(credits, 4);
    m_artist = new OneLineLabel({}, TextStyle::Caption, {}, SystemColor::Secondary, credits);
    m_albumSeparator =
        new TextLabel(QStringLiteral("\u00b7"), TextStyle::Caption, {}, SystemColor::Tertiary, credits);
    m_album = new OneLineLabel({}, TextStyle::Caption, {}, SystemColor::Tertiary, credits);
    m_album->setObjectName(QStringLiteral("album"));
    line->addWidget(m_artist);
    line->addWidget(m_albumSeparator);
    line->addWidget(m_album);
    line->addStretch(1);
    row->addLayout(SearchRowLayout::texts(m_title, credits), 1);

    m_enqueue = new SymbolButton(QStringLiteral("plus.circle"), TextStyle::Caption, this);
    m_enqueue->setObjectName(QStringLiteral("enqueue"));
    m_enqueue->setColor(SystemColor::Gray);
    connect(m_enqueue, &QAbstractButton::clicked, this,
            [this] { QueueRequests::enqueueFile(this, m_track.file); });
    row->addWidget(m_enqueue);
    m_dr = new TextLabel({}, TextStyle::Caption2, TextStyles::Bold | TextStyles::Monospaced,
                         SystemColor::Primary, this);
    m_dr->setObjectName(QStringLiteral("dr"));
    row->addWidget(m_dr);
    m_duration = new TextLabel({}, TextStyle::Caption, TextStyles::Monospaced, SystemColor::Tertiary, this);
    m_duration->setObjectName(QStringLiteral("duration"));
    // A fixed width, aligned right, lines durations up across rows.
    m_duration->setFixedWidth(kDurationWidth);
    m_duration->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(m_duration);
}

void SearchTrackRow::setTrack(const Track &track)
{
    m_track = track;
    m_title->setText(track.title);
    m_artist->setText(track.artist);
    // The separator and album go together, so a track without an album shows no dangling dot.
    m_albumSeparator->setVisible(!track.album.isEmpty());
    m_album->setVisible(!track.album.isEmpty());
    m_album->setText(track.album);
    // A DR of 0 is hidden like a missing one; a DR of 12 shows as "DR12" in the colour of 12.
    const bool hasDR = track.dr && *track.dr > 0;
    m_dr->setVisible(hasDR);
    if (hasDR) {
        m_dr->setText(DisplayRules::drBadgeText(int(*track.dr)));
        m_dr->setColor(DisplayRules::drColor(int(*track.dr)));
    }
    // NaN, infinite, zero or negative durations hide the label and clear its text.
    const bool hasDuration = std::isfinite(track.duration) && track.duration > 0;
    m_duration->setVisible(hasDuration);
    m_duration->setText(hasDuration ? Text::durationText(track.duration) : QString());
}
