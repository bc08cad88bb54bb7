#pragma once

#include "platform/SystemColors.h"

#include <QFont>
#include <QWidget>

// A short text on a filled rounded rectangle or capsule: a format ("FLAC") or a marker ("BEST"). The text
// and the fill are drawn in one system colour, the fill at a given opacity; a corner radius below 0 makes
// a capsule (half the height). An outline in the same colour may be added (a tag with no fill). Given less
// width than its text needs, the text ends in "…" and the whole text shows in its tooltip.
class ChipLabel : public QWidget {
    Q_OBJECT

public:
    struct Look {
        QFont font;
        SystemColor color = SystemColor::Secondary;
        qreal fillOpacity = 0.15;
        int horizontalPadding = 4;
        int verticalPadding = 1;
        qreal cornerRadius = -1; // below 0: a capsule
        qreal strokeWidth = 0;   // an outline in the colour, px; 0 for none
        qreal strokeOpacity = 1; // of the outline
    };

    ChipLabel(const QString &text, const Look &look, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    SystemColor color() const { return m_look.color; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The text as drawn at the current width.
    QString shownText() const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    Look m_look;
};
