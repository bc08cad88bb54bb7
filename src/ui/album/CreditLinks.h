#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

// The value of a credit row: the credited names in order. With a way to open a name, each name is a link
// followed (all but the last) by ", " in a fainter style, name and separator placed as separate members
// of a wrapping row, so a line may break between a name and its comma. Without one, the names are one
// plain text joined by ", ".
class CreditLinks : public QWidget {
    Q_OBJECT

public:
    CreditLinks(const QStringList &names, std::function<void(const QString &)> onSelectProducer,
                QWidget *parent = nullptr);

    QStringList names() const { return m_names; }

private:
    QStringList m_names;
};
