#pragma once

#include "platform/SystemColors.h"
#include "platform/TextStyles.h"

#include <QString>
#include <QWidget>

class QHBoxLayout;

// A line that tells that something is on its way: the activity spinner, then a short text ("Loading...")
// beside it, on the leading side or in the middle. The caller sets its insets on row().
class LoadingLine : public QWidget {
    Q_OBJECT

public:
    struct Look {
        QString text = QStringLiteral("Loading...");
        TextStyle style = TextStyle::Caption;
        SystemColor color = SystemColor::Secondary;
        int spacing = 6; // px between the spinner and the text
        bool centred = false;
    };

    // `name` is the line's object name, for those who look for it.
    LoadingLine(const Look &look, const QString &name, QWidget *parent = nullptr);

    QHBoxLayout *row() const { return m_row; }

private:
    QHBoxLayout *m_row;
};
