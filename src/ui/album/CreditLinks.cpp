/*
 * Builds a credit value in one of two forms. With no producer callback, it is a single wrapping
 * plain-text label. With one, it is a flow of clickable names, each calling the callback with its
 * own name and separated by comma labels in the tertiary colour.
 */
#include "ui/album/CreditLinks.h"

#include "ui/kit/BareLayouts.h"
#include "ui/kit/ClickableText.h"
#include "ui/kit/FlowLayout.h"
#include "ui/kit/TextLabel.h"

#include <QVBoxLayout>

CreditLinks::CreditLinks(const QStringList &names, std::function<void(const QString &)> onSelectProducer,
                         QWidget *parent)
    : QWidget(parent), m_names(names)
{
    // An empty std::function selects the plain form; the names are kept in m_names either way.
    if (!onSelectProducer) {
        auto *column = bareColumn(this);
        auto *text = new TextLabel(names.join(QStringLiteral(", ")), TextStyle::Caption, {},
                                   SystemColor::Secondary, this);
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        column->addWidget(text);
        return;
    }
    auto *flow = new FlowLayout(0, this);
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString name = names.at(i);
        auto *link = new ClickableText(name, TextStyle::Caption, {}, SystemColor::Secondary, this);
        // The name is captured by value, so each link reports its own name.
        connect(link, &QAbstractButton::clicked, this, [onSelectProducer, name] { onSelectProducer(name); });
        flow->addWidget(link);
        if (i + 1 < names.size()) {
            auto *separator =
                new TextLabel(QStringLiteral(", "), TextStyle::Caption, {}, SystemColor::Tertiary, this);
            flow->addWidget(separator);
        }
    }
}
