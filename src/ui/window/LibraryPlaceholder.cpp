#include "ui/window/LibraryPlaceholder.h"

#include "ui/kit/ProminentButton.h"
#include "ui/kit/SymbolLabel.h"

#include <QVBoxLayout>

LibraryPlaceholder::LibraryPlaceholder(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("libraryPlaceholder"));
    auto *column = new QVBoxLayout(this);
    column->setSpacing(12);
    column->addStretch(1);

    auto *symbol = new SymbolLabel(QStringLiteral("music.note.house"), TextStyle::Body, this);
    symbol->setPointSize(48);
    symbol->setColor(SystemColor::Tertiary);
    column->addWidget(symbol, 0, Qt::AlignHCenter);

    m_load = new ProminentButton(tr("Load library"), QStringLiteral("arrow.down.circle"), this);
    connect(m_load, &QAbstractButton::clicked, this, &LibraryPlaceholder::loadRequested);
    column->addWidget(m_load, 0, Qt::AlignHCenter);
    column->addStretch(1);
}
