#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// A rounded rectangle of one colour at a fixed size (device-independent pixels), optionally with a short
// text centred on it in the caption-2 font, bold, white. The theme preview is made of them.
class ColorSwatch : public QWidget {
    Q_OBJECT

public:
    ColorSwatch(QSize size, qreal cornerRadius, const QString &text = {}, QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    qreal m_radius;
    QString m_text;
};
