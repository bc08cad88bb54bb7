#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QMargins>

// A plain button of the full-screen player drawn over its dark backdrop: a symbol and, when given, a
// text after it (4 px apart), in one fixed colour, inside padding, on a filled shape (a circle, a
// rounded rectangle or a capsule). A checkable button fills its shape with the checked fill while it is
// checked and with the plain fill otherwise. Sizes are in device-independent pixels.
class OverlayButton : public QAbstractButton {
    Q_OBJECT

public:
    enum class Shape { Circle, RoundedRect, Capsule };

    struct Look {
        QFont font;
        QColor ink;
        QColor fill = Qt::transparent;
        QColor checkedFill = Qt::transparent;
        QMargins padding;
        Shape shape = Shape::RoundedRect;
        qreal cornerRadius = 4; // for RoundedRect
    };

    OverlayButton(const QString &symbol, const QString &text, Look look, QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }
    const Look &look() const { return m_look; }
    // The fill drawn now.
    QColor currentFill() const { return isChecked() ? m_look.checkedFill : m_look.fill; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int symbolSide() const;
    // The fill as it shows over the dark backdrop, opaque.
    QColor fillOverBackdrop() const;
    // Of the shape's corners.
    qreal cornerRadius() const;
    // Where the symbol and the text lie, centred in the button.
    QRectF contentArea() const;
    // The shape and the symbol in the colours of the state shown, drawn once for that state and size: the
    // button lies over backdrops that can change every frame (a cross-fade behind it repaints it as
    // often), and a repaint then copies this picture.
    const QImage &face(const QColor &ink);

    QString m_symbol;
    Look m_look;
    QImage m_face;
    QColor m_faceFill;
    QColor m_faceInk;
    QString m_faceText;
};
