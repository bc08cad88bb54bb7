#pragma once

#include "ui/album/AlbumFacts.h"

#include <QList>
#include <QWidget>

#include <functional>

class QGridLayout;

// The album's facts as a two-column grid: a caption in the faintest text style, then the value, 16 px
// between the columns and 4 px between rows. Formats, labels and countries are links when their request
// is given, credited names when onSelectProducer is; a link looks exactly like the plain value and shows
// the pointing hand. The Dynamic Range row is "DR<n>" in the DR colour beside a 60 x 6 DR bar.
//
// The rows are rebuilt only when the facts given differ from those shown.
class MetadataGrid : public QWidget {
    Q_OBJECT

public:
    // Optional requests; an empty one leaves its values as plain text.
    struct Links {
        std::function<void(const QString &)> onSelectFormat;
        std::function<void(const QString &)> onSelectLabel;
        std::function<void(const QString &)> onSelectCountry;
        std::function<void(const QString &)> onSelectProducer;
    };

    explicit MetadataGrid(Links links, QWidget *parent = nullptr);

    void setFacts(const QList<AlbumFacts::Fact> &facts);
    const QList<AlbumFacts::Fact> &facts() const { return m_facts; }
    QGridLayout *grid() const { return m_grid; }
    // The value cell of a row, or null when the row is not shown. Its object name is "fact" + the row's
    // caption without spaces ("factDynamicRange").
    QWidget *valueWidget(AlbumFacts::Row row) const;

private:
    void rebuild();
    QWidget *makeValue(const AlbumFacts::Fact &fact);

    Links m_links;
    QList<AlbumFacts::Fact> m_facts;
    QGridLayout *m_grid;
};
