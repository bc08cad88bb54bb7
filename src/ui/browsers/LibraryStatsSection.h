#pragma once

#include "core/Album.h"
#include "ui/browsers/LibraryFigures.h"

#include <QWidget>

class QGridLayout;

// "In your library": what the library holds of an artist or composer, as a two-column grid of a label
// (right-aligned in 100 px, caption, tertiary) and its value: albums, tracks, total duration, and, when
// known, the period, the formats and the mean DR with its bar. The composer page adds rows of its own
// to an empty section.
class LibraryStatsSection : public QWidget {
    Q_OBJECT

public:
    static constexpr int kLabelWidth = 100;

    // "In your library" over an empty grid, for the rows the caller adds.
    explicit LibraryStatsSection(QWidget *parent = nullptr);
    // The figures of an artist's albums.
    LibraryStatsSection(qint64 albumCount, qint64 trackCount, const LibraryFigures::AlbumFigures &figures,
                        QWidget *parent = nullptr);

    // A row of the grid: the label, then the value widget.
    void addRow(const QString &label, QWidget *value);
    // A row whose value is a text in caption size and the secondary colour.
    void addTextRow(const QString &label, const QString &value, bool monospaced = false);

    // The label cell of a statistics row.
    static QWidget *statLabel(const QString &text, QWidget *parent = nullptr);
    // "DR13" in its colour and the 60 x 6 DR bar.
    static QWidget *drValue(int dr, QWidget *parent = nullptr);

private:
    QGridLayout *m_grid;
};
