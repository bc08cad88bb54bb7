#pragma once

#include "ui/browsers/PersonRowDelegate.h"

class ProducerListModel;

// Draws one producer row: the person's picture or the "person.badge.key.fill" placeholder in the theme's
// highlight colour, the credited name over the summary line ("2 albums · mastering, producer").
class ProducerRowDelegate : public PersonRowDelegate {
    Q_OBJECT

public:
    ProducerRowDelegate(const ProducerListModel &model, const QObject *owner, QObject *parent = nullptr);

protected:
    Row rowAt(int row) const override;
    QString placeholderSymbol() const override;
    QColor placeholderColor(const QPalette &palette) const override;

private:
    const ProducerListModel &m_model;
};
