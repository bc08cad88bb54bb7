#pragma once

#include <QAbstractButton>

// The filled call-to-action button: white text (and an optional leading symbol) on a rounded
// rectangle of the desktop's accent colour; darker while pressed, the pointing hand while hovered.
class ProminentButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit ProminentButton(const QString &text, const QString &symbol = {}, QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
};
