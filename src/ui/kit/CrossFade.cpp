/*
 * Builds the shared 0-to-1 eased fade animation that widgets use to blend an outgoing picture into
 * a new one.
 */
#include "ui/kit/CrossFade.h"

#include <QVariantAnimation>
#include <QWidget>

QVariantAnimation *newCrossFade(QWidget *widget, double &progress, std::function<void()> finished)
{
    auto *fade = new QVariantAnimation(widget);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setEasingCurve(QEasingCurve::InOutQuad);
    // Both connections use `widget` as their context, so they end when the widget is destroyed.
    // The referenced `progress` must outlive the animation.
    QObject::connect(fade, &QVariantAnimation::valueChanged, widget,
                     [widget, &progress](const QVariant &value) {
                         progress = value.toReal();
                         widget->update();
                     });
    QObject::connect(fade, &QVariantAnimation::finished, widget,
                     [widget, &progress, finished = std::move(finished)] {
                         // Exactly 1 is stored before `finished` runs.
                         progress = 1;
                         finished();
                         widget->update();
                     });
    return fade;
}
