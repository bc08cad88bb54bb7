#pragma once

#include <QWidget>

#include <functional>

class QHBoxLayout;

// One row of the Stats page's track sections: the track's title (callout, one line) over "artist — album"
// (caption 2, secondary, one line) in a column, with what the section puts before and after it. The
// whole row, its empty space included, takes clicks: a click with the left button calls `onClick` with
// the row's file.
class PlayedTrackRow : public QWidget {
    Q_OBJECT

public:
    PlayedTrackRow(const QString &file, const QString &title, const QString &artist, const QString &album,
                   std::function<void(const QString &)> onClick, QWidget *parent = nullptr);

    QString file() const { return m_file; }
    // The row: 12 apart, vertically centred; the title column is already in it.
    QHBoxLayout *row() const { return m_row; }
    // The position of the title column in row().
    int titleIndex() const;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QString m_file;
    std::function<void(const QString &)> m_onClick;
    QHBoxLayout *m_row;
    QWidget *m_titleColumn;
    bool m_pressed = false;
};
