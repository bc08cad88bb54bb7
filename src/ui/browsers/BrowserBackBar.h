#pragma once

#include <QString>
#include <QWidget>

#include <functional>

// The bar over a browser's detail page: a plain button, in the secondary colour, showing a left chevron
// and the list's name (caption type, 4 px apart) that calls `onBack`; padded 16 px left and right and
// 8 px at the top, kept at the left. The button is named `buttonName` for the tests.
class BrowserBackBar : public QWidget {
    Q_OBJECT

public:
    BrowserBackBar(const QString &title, const QString &buttonName, std::function<void()> onBack,
                   QWidget *parent = nullptr);
};
