#pragma once

#include "ui/kit/TextLabel.h"

#include <QStringList>

// A styled plain text wrapped at word boundaries to its width and cut to at most a number of lines: when
// the text needs more, the last line shown ends with "…". text() stays the whole text. Its height follows
// its width (height for width), never more than the line limit allows.
class LineLimitedLabel : public TextLabel {
    Q_OBJECT

public:
    LineLimitedLabel(const QString &text, int maxLines, TextStyle style = TextStyle::Body,
                     TextStyles::FontOptions options = {}, SystemColor color = SystemColor::Primary,
                     QWidget *parent = nullptr);

    int maxLines() const { return m_maxLines; }
    // The lines as drawn at `width` (the current width when negative), the last one with its "…" when
    // the text was cut.
    QStringList shownLines(int width = -1) const;
    bool isCut() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // While the text is cut, its tooltip is the whole text (unless a tooltip of its own is set).
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct Lines {
        QStringList lines;
        bool cut = false;
    };
    Lines layOut(int width) const;

    int m_maxLines;
};
