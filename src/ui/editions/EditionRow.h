#pragma once

#include "player/EditionComparison.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QGridLayout;

// One edition on the edition comparison page: a play button (the edition's first file, through the
// window's QueueRequests), the title (bold for the best edition), the
// BEST and CURRENT markers and the score in points; the format badge, the DR (with its bar, or "DR …"),
// the track count and the length; the release-detail lines; the folder. The best edition of several is
// tinted green, any other whose badge warns is tinted red.
//
// It holds no state of its own: the page builds it afresh from its fields whenever they change.
class EditionRow : public QWidget {
    Q_OBJECT

public:
    struct Inputs {
        EditionComparison::Edition edition;
        qsizetype editionCount = 1; // of the page's list
        QString bestId;             // the first edition's id
        QString pageAlbumId;        // the album the page was opened for
        std::optional<MBRelease> mb;
        std::optional<DiscogsRelease> dg;
        QHash<QString, int> computedDR;                     // the page's scan results, by album id
        std::function<void(const QString &)> onSelectLabel; // optional: the Label value is then a link
    };

    explicit EditionRow(Inputs inputs, QWidget *parent = nullptr);

    const Album &edition() const { return m_inputs.edition.album; }
    bool isBest() const;
    // Of the page's list when the row was made.
    qsizetype editionCount() const { return m_inputs.editionCount; }
    bool isCurrent() const;
    // The markers shown, in order ("BEST", "CURRENT").
    QStringList markers() const;
    QString pointsText() const;
    // "DR12", or "DR …" when no DR of at least 1 is shown.
    QString drText() const;
    QList<EditionComparison::ReleaseDetail> details() const { return m_details; }
    // The row's background; invalid when clear.
    QColor tint() const;

    static QString pointsText(int total);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildHeaderLine();
    QWidget *buildDRLine();
    QWidget *buildDetailsGrid();
    QWidget *buildFolderLine();
    QWidget *indented(QWidget *content);
    void addDetail(QGridLayout *grid, int row, const EditionComparison::ReleaseDetail &detail);

    Inputs m_inputs;
    std::optional<int> m_shownDR;
    QList<EditionComparison::ReleaseDetail> m_details;
};
