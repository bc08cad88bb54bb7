#pragma once

#include "ui/kit/TextLabel.h"

// A styled, word-wrapped text of at most `maxLines` lines at the width its layout gives it; the rest is
// cut off, the last line kept ending with "…". text() stays the whole text.
class ClampedText : public TextLabel {
    Q_OBJECT

public:
    ClampedText(int maxLines, TextStyle style = TextStyle::Body, SystemColor color = SystemColor::Primary,
                QWidget *parent = nullptr);

    // The lines as they are drawn at `width`.
    QStringList linesAt(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_maxLines;
};
