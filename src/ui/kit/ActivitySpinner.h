#pragma once

#include <QTimer>
#include <QWidget>

// An indeterminate activity indicator of the small control size: an arc of the secondary colour that
// turns while the widget is on screen. Its timer runs only while it is shown.
class ActivitySpinner : public QWidget {
    Q_OBJECT

public:
    explicit ActivitySpinner(QWidget *parent = nullptr);

    QSize sizeHint() const override { return QSize(12, 12); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTimer m_timer;
    int m_step = 0;
};
