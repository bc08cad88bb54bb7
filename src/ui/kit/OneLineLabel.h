#pragma once

#include "ui/kit/TextLabel.h"

// A styled label that keeps its text on one line and cuts it with "…" (at the end unless setElideMode says
// where) when its layout gives
// it less width than the text needs. text() stays the whole text. It asks for its full width but gives
// way down to the width of a few characters, so a long title never widens the row it sits in.
class OneLineLabel : public TextLabel {
    Q_OBJECT

public:
    explicit OneLineLabel(const QString &text = {}, TextStyle style = TextStyle::Body,
                          TextStyles::FontOptions options = {}, SystemColor color = SystemColor::Primary,
                          QWidget *parent = nullptr);

    // The text as it is drawn at the current width.
    QString shownText() const;
    // Whether the text does not fit the current width and is drawn with "…".
    bool isCut() const;

    // Where a text too long for the width is cut: Qt::ElideRight (the default), Left or Middle.
    void setElideMode(Qt::TextElideMode mode);

    QSize minimumSizeHint() const override;

protected:
    // While the text is cut, its tooltip is the whole text (unless a tooltip of its own is set).
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    Qt::TextElideMode m_elideMode = Qt::ElideRight;
};
