#pragma once

#include "platform/SystemColors.h"

#include <QColor>
#include <QIconEngine>
#include <optional>

// The icon engine behind Symbols::icon: draws one symbol at any size, in a fixed colour or in a
// system colour resolved from the application palette at paint time. The disabled mode fades it.
class SymbolIconEngine : public QIconEngine {
public:
    SymbolIconEngine(QString name, QColor color);
    SymbolIconEngine(QString name, SystemColor color);

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override;
    QIconEngine *clone() const override;
    QString key() const override;
    QString iconName() override;

private:
    QColor colorFor(QIcon::Mode mode) const;

    QString m_name;
    std::optional<QColor> m_color;
    SystemColor m_systemColor = SystemColor::Primary;
};
