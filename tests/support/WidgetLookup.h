#pragma once

// Finding and working the named parts of a view in tests of the views (header only: the support
// library itself has no widgets). Parts are found by object name among the view's descendants.

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <algorithm>

namespace test {

template <typename T = QWidget> T *part(const QWidget *view, const QString &name)
{
    return view->findChild<T *>(name);
}

// Whether the part exists and would show while the view shows.
inline bool shown(const QWidget *view, const QString &name)
{
    const QWidget *widget = part(view, name);
    return widget && widget->isVisibleTo(view);
}

inline QString textOf(const QWidget *view, const QString &name)
{
    const QLabel *label = part<QLabel>(view, name);
    return label ? label->text() : QStringLiteral("<missing %1>").arg(name);
}

// Clicks a button that shows and is enabled; fails the test otherwise.
inline void click(const QWidget *view, const QString &name)
{
    QAbstractButton *button = part<QAbstractButton>(view, name);
    QVERIFY2(button, qPrintable(name));
    QVERIFY2(button->isVisibleTo(view) && button->isEnabled(), qPrintable(name));
    button->click();
}

// Empties a line field and types the text one key at a time, as a user does.
inline void typeInto(const QWidget *view, const QString &name, const QString &text)
{
    QLineEdit *field = part<QLineEdit>(view, name);
    QVERIFY2(field, qPrintable(name));
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

// The names of the view's rows whose object name is `prefix` + name, top to bottom, without the prefix.
inline QStringList rowNames(const QWidget *view, const QString &prefix)
{
    QList<QWidget *> rows;
    for (QWidget *row : view->findChildren<QWidget *>()) {
        if (row->objectName().startsWith(prefix))
            rows.append(row);
    }
    std::sort(rows.begin(), rows.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
    QStringList names;
    for (QWidget *row : rows)
        names << row->objectName().mid(prefix.size());
    return names;
}

} // namespace test
