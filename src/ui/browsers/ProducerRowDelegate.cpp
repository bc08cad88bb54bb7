#include "ui/browsers/ProducerRowDelegate.h"

#include "ui/browsers/ProducerListModel.h"
#include "ui/kit/ThemeManager.h"

ProducerRowDelegate::ProducerRowDelegate(const ProducerListModel &model, const QObject *owner, QObject *parent)
    : PersonRowDelegate(owner, parent), m_model(model)
{
}

PersonRowDelegate::Texts ProducerRowDelegate::textsOf(const QModelIndex &index) const
{
    const ProducerListModel::Producer &producer = m_model.producer(index.row());
    return {producer.name, ProducerListModel::summaryLine(producer.albums)};
}

QString ProducerRowDelegate::placeholderSymbol() const
{
    return QStringLiteral("person.badge.key.fill");
}

QColor ProducerRowDelegate::placeholderColor(const QPalette &) const
{
    return ThemeManager::shared()->current().highlight;
}
