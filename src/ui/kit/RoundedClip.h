#pragma once

#include <QObject>

class QWidget;

// Clips a widget to a rounded rectangle of its own size (corner radius in points), kept as the widget is
// resized: what the widget paints outside the rounded corners is not shown. The clip is the widget's mask,
// so its edge is not antialiased. Owned by the widget it clips.
class RoundedClip : public QObject {
    Q_OBJECT

public:
    static void apply(QWidget *widget, qreal radius);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    RoundedClip(QWidget *widget, qreal radius);
    void update(QWidget *widget) const;

    qreal m_radius;
};
