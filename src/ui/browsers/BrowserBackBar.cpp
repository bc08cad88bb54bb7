/*
 * Builds the back bar: a plain button holding the chevron and the title, kept at the left by a
 * trailing stretch. Each click calls the given function.
 */
#include "ui/browsers/BrowserBackBar.h"

#include "ui/kit/PlainButton.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/kit/TextLabel.h"

#include <QHBoxLayout>

BrowserBackBar::BrowserBackBar(const QString &title, const QString &buttonName, std::function<void()> onBack,
                               QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 0);
    auto *back = new PlainButton(this);
    back->setObjectName(buttonName);
    back->labelRow()->setSpacing(4);
    auto *chevron = new SymbolLabel(QStringLiteral("chevron.left"), TextStyle::Caption, back);
    chevron->setColor(SystemColor::Secondary);
    back->addLabelWidget(chevron);
    back->addLabelWidget(new TextLabel(title, TextStyle::Caption, {}, SystemColor::Secondary, back));
    // The function is moved into the handler, so the bar holds the only copy of it; an empty
    // function makes a click do nothing.
    connect(back, &QAbstractButton::clicked, this, [onBack = std::move(onBack)] {
        if (onBack)
            onBack();
    });
    row->addWidget(back);
    row->addStretch(1);
}
