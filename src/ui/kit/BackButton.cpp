/*
 * Fills the plain button's label row with the chevron, then the caption.
 */
#include "ui/kit/BackButton.h"

#include "ui/kit/OneLineLabel.h"
#include "ui/kit/SymbolLabel.h"

#include <QHBoxLayout>

BackButton::BackButton(const QString &caption, QWidget *parent) : PlainButton(parent)
{
    labelRow()->setSpacing(4);
    auto *chevron = new SymbolLabel(QStringLiteral("chevron.left"), TextStyle::Caption, this);
    chevron->setColor(SystemColor::Secondary);
    addLabelWidget(chevron);
    addLabelWidget(new OneLineLabel(caption, TextStyle::Caption, {}, SystemColor::Secondary, this));
}
