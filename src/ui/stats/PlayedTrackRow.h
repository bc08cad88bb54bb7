#pragma once

#include "ui/stats/RowText.h"

class QHBoxLayout;
class QVBoxLayout;

// One row of the Stats page's track sections: the track's title (callout, one line) over "artist — album"
// (caption 2, secondary, one line) in a column, with what the section puts before and after it. The
// whole row, its empty space included, takes clicks: a click with the left button asks the window's
// queue (QueueRequests) to play the row's file. The row paints its texts itself (RowText); only what the
// section adds as a widget (a bar, say) is a child of its own.
class PlayedTrackRow : public TextPane {
    Q_OBJECT

public:
    // The texts a row may have.
    enum class Part { Number, Title, Detail, Count, When };

    PlayedTrackRow(const QString &file, const QString &title, const QString &artist, const QString &album,
                   QWidget *parent = nullptr);

    QString file() const { return m_file; }
    // The row: 12 apart, vertically centred; the title column is already in it.
    QHBoxLayout *row() const { return m_row; }
    // The position of the title column in row().
    int titleIndex() const;
    // Puts `text` in row() at `index` (at the end for -1) as the row's `part`; the row owns and paints it.
    void addPart(Part part, RowText *text, int index = -1);
    // The text of `part` and where it is drawn; empty when the row has none.
    QString text(Part part) const;
    QRect textGeometry(Part part) const;
    // The row's `part`, or null.
    RowText *textItem(Part part) const;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QString m_file;
    QHBoxLayout *m_row;
    QVBoxLayout *m_titleColumn;
    QList<std::pair<Part, RowText *>> m_texts; // owned by the layouts
    bool m_pressed = false;
};
