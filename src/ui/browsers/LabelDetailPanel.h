#pragma once

#include "core/LibraryRows.h"
#include "services/WikiSummary.h"

#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>

class LabelAlbumList;
class QScrollArea;
class QVBoxLayout;

// The page of one record label, shown by the label list in its own place: the way back ("Labels"),
// then, scrolling, the header (the name; "<n> albums · <m> tracks"; "Years: …", "Avg DR<n>" in the DR
// colour and "Formats: …" when known; "Artists: " with the first ten; the Wikipedia extract cut to six
// lines with "Read more on Wikipedia"), the first 20 genres as chips, and the label's albums in date
// order (LabelAlbumList). A click on an album calls `onSelectAlbum` with it; the page plays nothing.
//
// The page shows the label as it was given and does not follow later library changes. When first shown
// it looks up the encyclopaedia summary of "<name> record label", and only when that finds nothing of
// the bare name; the row of albums without a label ("Unknown") is looked up nowhere. A summary that
// arrives after the page is gone is dropped.
class LabelDetailPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMaxGenres = 20;
    static constexpr int kMaxArtists = 10;
    static constexpr int kExtractLines = 6;

    LabelDetailPanel(const LabelInfo &label, std::function<void()> onBack,
                     std::function<void(const Album &)> onSelectAlbum, QWidget *parent = nullptr);

    const LabelInfo &label() const { return m_label; }
    const std::optional<WikiSummary> &labelWiki() const { return m_labelWiki; }
    LabelAlbumList *albumList() const { return m_albums; }
    QScrollArea *scrollArea() const { return m_scroll; }

    // "Artists: " and the first ten of the artists, "..." right after them when there are more.
    static QString artistsLine(const QStringList &artists);
    // The label's albums' artists, each once regardless of letter case (first spelling wins), in
    // code-point order.
    static QStringList artistsOf(const QList<Album> &albums);
    // The albums ordered by their date texts in code-point order, undated first, equal dates in the
    // order given.
    static QList<Album> inDateOrder(QList<Album> albums);

Q_SIGNALS:
    // The summary look-up has ended, with a summary or without.
    void lookUpFinished();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildContent(std::function<void()> onBack, std::function<void(const Album &)> onSelectAlbum);
    QWidget *buildHeader();
    // The counts, "Years", "Avg DR", "Formats" and "Artists" of the label.
    QWidget *buildFacts();
    QWidget *buildGenres();
    void showSummary();
    QCoro::Task<> lookUpSummary();

    LabelInfo m_label;
    std::optional<WikiSummary> m_labelWiki;
    bool m_started = false;

    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_summarySlot = nullptr;
    LabelAlbumList *m_albums = nullptr;
};
