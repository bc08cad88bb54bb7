#pragma once

#include "services/LoudnessWarEntry.h"

#include <QList>
#include <QString>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

// The content of the DR comparison popover that a track row's DR badge opens: "Dynamic Range" with the DR
// of the user's copy ("Your version: DR<n>"), then the DR database's entries for the album as a table
// (Edition, Year, DR, Min, Max, Codec, Source), each entry tinted by whether its DR is the same as the
// user's (accent colour), higher (green) or lower (red). The table's entries scroll inside at most
// 300 px while the column headers above and the footer below stay; the footer names the site and opens
// its album list. 480 px wide.
//
// The look-up starts the first time the popover shows: one search of the site for the artist and album
// as given, no retry. A failed search and one that finds nothing both read "No data found…".
class DRComparisonPopover : public QWidget {
    Q_OBJECT

public:
    DRComparisonPopover(const QString &artist, const QString &album, int myDR, QWidget *parent = nullptr);

    // Makes every track row's DR badge open this popover (EditionViews). Called once at start-up.
    static void install();

    const QString &artist() const { return m_artist; }
    const QString &album() const { return m_album; }
    int myDR() const { return m_myDR; }
    const QList<LoudnessWarEntry> &entries() const { return m_entries; }
    bool loading() const { return m_loading; }

    // One entry's line of the table, tinted against myDR.
    QWidget *entryRow(const LoudnessWarEntry &entry);
    // The scrolling part of the table (null until there are entries).
    QScrollArea *entriesArea() const { return m_entriesArea; }

    static constexpr int fixedWidth = 480;
    static constexpr int maximumTableHeight = 300;

Q_SIGNALS:
    void loaded();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildHeader();
    void showBody();
    QWidget *buildTable();
    QWidget *buildColumnHeaders(QWidget *parent);
    void lookUp();

    QString m_artist;
    QString m_album;
    int m_myDR;
    QList<LoudnessWarEntry> m_entries;
    bool m_loading = true;
    bool m_started = false;

    QVBoxLayout *m_column;
    QWidget *m_body = nullptr;
    QScrollArea *m_entriesArea = nullptr;
};
