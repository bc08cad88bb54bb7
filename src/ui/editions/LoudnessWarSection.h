#pragma once

#include "services/LoudnessWarEntry.h"

#include <QList>
#include <QString>
#include <QWidget>

class LoudnessWarRow;
class QVBoxLayout;

// The content of the edition comparison page's "Loudness War DB" section, in one of three forms: a
// loading line while the site is searched; the entries, one LoudnessWarRow each with an indented
// divider between them, over a footer naming the site with "Open in browser"; or, when there is
// nothing to show, the no-data text.
//
// It keeps no look-up state of its own: the page hands it its state whenever that changes.
class LoudnessWarSection : public QWidget {
    Q_OBJECT

public:
    // The page album's artist and title (the album list that "Open in browser" opens) and the DR the
    // entries are tinted against (the album's DR, 0 when it has none).
    struct Inputs {
        QString artist;
        QString title;
        int myDR = 0;
    };

    enum class Form { Loading, Entries, NoData };

    explicit LoudnessWarSection(Inputs inputs, QWidget *parent = nullptr);

    // Shows the form for this state: loading wins over the entries, and no entries is the no-data text.
    void showState(bool loading, const QList<LoudnessWarEntry> &entries);
    // Puts the row of `entry` in place of the row at `index` (a detailed entry replacing its first form).
    void replaceRow(qsizetype index, const LoudnessWarEntry &entry);

    Form form() const { return m_form; }
    const QList<LoudnessWarRow *> &rows() const { return m_rows; }
    // The divider below each row, or null below the last one.
    QWidget *dividerBelow(qsizetype index) const { return m_dividers.value(index); }

    static constexpr int dividerIndent = 20;

private:
    void clear();
    QWidget *add(QWidget *widget);
    void buildEntries(const QList<LoudnessWarEntry> &entries);

    Inputs m_inputs;
    Form m_form = Form::NoData;
    QVBoxLayout *m_column;
    QList<QWidget *> m_shown;
    QList<LoudnessWarRow *> m_rows;
    QList<QWidget *> m_dividers;
};
