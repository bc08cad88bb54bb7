#pragma once

#include "ui/editions/OtherVersions.h"

#include <QWidget>

#include <functional>

class OneLineLabel;
class SymbolButton;

// One copy of a track on the track detail page: a play button (the copy's file, through the window's
// QueueRequests), then the album title; the format badge,
// the DR readout (DR above 0) and the duration (above 0); the label, the country, the date and the
// original date when it differs; the copy's folder, cut at its head. A click anywhere else on the row
// opens the copy's album when onSelectAlbum is given (the pointing hand shows only then).
class OtherVersionRow : public QWidget {
    Q_OBJECT

public:
    OtherVersionRow(const OtherVersions::TrackVersion &version,
                    std::function<void(const Album &)> onSelectAlbum, QWidget *parent = nullptr);

    const OtherVersions::TrackVersion &version() const { return m_version; }
    SymbolButton *playButton() const { return m_play; }

    // The folder part of a file's path (without its last component); empty for a file at the top.
    static QString folderOf(const QString &file);
    // "(orig. <date>)" when the original date is known and differs from the date, else empty.
    static QString originalDateText(const Album &album);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QWidget *buildBadgeRow();
    QWidget *buildInfoRow();

    OtherVersions::TrackVersion m_version;
    std::function<void(const Album &)> m_onSelectAlbum;
    SymbolButton *m_play = nullptr;
};
