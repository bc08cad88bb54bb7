#pragma once

#include "core/Track.h"

#include <QWidget>

class QStackedWidget;
class QTableView;
class SmartResultsModel;
class TextLabel;

// The lower half of the smart-playlist editor: the count strip ("<n> tracks matched", always shown),
// then either "No tracks match these rules" or the table of the tracks (SmartResultsModel), whose rows
// are drawn only as they scroll into view. A row's play button asks the window's queue (QueueRequests) to
// play the track's file and does nothing else. It shows what it is given and keeps no state of its own.
class SmartResultsPane : public QWidget {
    Q_OBJECT

public:
    explicit SmartResultsPane(QWidget *parent = nullptr);

    void setTracks(const QList<Track> &tracks);

    // "<n> tracks matched".
    static QString countText(qsizetype count);

    QTableView *table() const { return m_table; }
    SmartResultsModel *model() const { return m_model; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildCountStrip();
    QTableView *buildTable();

    TextLabel *m_count = nullptr;
    QStackedWidget *m_body = nullptr;
    QWidget *m_empty = nullptr;
    QTableView *m_table = nullptr;
    SmartResultsModel *m_model = nullptr;
};
