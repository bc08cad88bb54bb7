#pragma once

#include "ui/kit/TextLabel.h"

#include <QWidget>

// A one-line styled label for a text that changes while it is shown, such as the elapsed time or the
// bitrate. It draws exactly as a TextLabel with the same text (it holds one, filling it), but a new text asks
// the surrounding layout for new room only when the room the text needs changes: a tick that changes only
// the digits repaints the text and lays out nothing. (A QLabel asks its parent's layout, and through it every
// layout up to the window, to lay out again on each new text, even when the text keeps its width.)
//
// The inner label carries the look: style it, name it and read it through label(); show, hide and place this
// widget.
class TickingLabel : public QWidget {
    Q_OBJECT

public:
    explicit TickingLabel(TextStyle style = TextStyle::Body, TextStyles::FontOptions options = {},
                          SystemColor color = SystemColor::Primary, QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_label->text(); }
    TextLabel *label() const { return m_label; }

    QSize sizeHint() const override { return m_label->sizeHint(); }
    QSize minimumSizeHint() const override { return m_label->minimumSizeHint(); }

protected:
    // The label's own asks for new room (a new font, a new style) arrive here as layout requests.
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void followLabelRoom();

    TextLabel *m_label;
    // What the room last asked for was measured with: the label's font and the width of its text on one line.
    // (Measuring the width alone costs a fraction of the label's own size hint, which lays the text out three
    // times.)
    QFont m_measuredFont;
    QString m_measuredText;
    int m_measuredWidth = -1;
};
