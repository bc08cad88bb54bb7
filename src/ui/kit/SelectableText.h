#pragma once

#include "platform/SystemColors.h"
#include "platform/TextStyles.h"

#include <QTextEdit>

// A plain text value that the user can select and copy, in a text style and a system colour, wrapped to
// its width: at word boundaries, and inside a word that is wider than a line (a long path, a URL), so it
// never asks for more width than its column has. Its height follows its width (height for width); it
// draws no frame or background of its own, never scrolls, and leaves the wheel to the page around it.
class SelectableText : public QTextEdit {
    Q_OBJECT

public:
    explicit SelectableText(const QString &text = {}, TextStyle style = TextStyle::Body,
                            TextStyles::FontOptions options = {}, SystemColor color = SystemColor::Primary,
                            QWidget *parent = nullptr);

    QString text() const { return toPlainText(); }
    void setText(const QString &text);
    void setColor(SystemColor color);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void applyColor();

    SystemColor m_color;
    bool m_applying = false;
};
