/*
 * Gives the shared person-row drawing its producer data. Each row index is looked up in the model
 * for the name and the album summary line. A key-badge symbol in the theme's highlight colour
 * stands in for the placeholder.
 */
#include "ui/browsers/ProducerRowDelegate.h"

#include "ui/browsers/ProducerListModel.h"
#include "ui/kit/ThemeManager.h"

ProducerRowDelegate::ProducerRowDelegate(const ProducerListModel &model, const QObject *owner, QObject *parent)
    : PersonRowDelegate(owner, parent), m_model(model)
{
}

BrowserRowDelegate::Row ProducerRowDelegate::rowAt(int row) const
{
    // The model is held by reference, so it must outlive the delegate, and row must be a valid
    // index into it.
    const ProducerListModel::Producer &producer = m_model.producer(row);
    return {producer.name, {{ProducerListModel::summaryLine(producer.albums), SystemColor::Secondary}}};
}

QString ProducerRowDelegate::placeholderSymbol() const
{
    return QStringLiteral("person.badge.key.fill");
}

// The palette argument is not used: the colour follows the current theme, not the widget's
// palette.
QColor ProducerRowDelegate::placeholderColor(const QPalette &) const
{
    return ThemeManager::shared()->current().highlight;
}
