#pragma once

#include "core/MPDConf.h"

#include <QWidget>

class QGridLayout;
class TextLabel;

// The "mpd.conf" section of the General tab: the path of the configuration file found (monospaced,
// selectable, only when a file was found) over a grid of its health checks (MPDConfHealth), one
// healthRow each.
class MpdConfSection : public QWidget {
    Q_OBJECT

public:
    explicit MpdConfSection(QWidget *parent = nullptr);

    // Shows the checks of this configuration, replacing those shown.
    void setConf(const MPDConf &conf);

    // Appends one check to the grid at `row`: a check mark in green when it passes, else a warning
    // triangle in orange; the label in a monospaced caption 170 points wide; the detail on one line
    // (cut with "…" when long), secondary when it passes, else orange.
    static void healthRow(QGridLayout *grid, int row, const QString &label, bool ok, const QString &detail);

private:
    TextLabel *m_path = nullptr;
    QGridLayout *m_grid = nullptr;
};
