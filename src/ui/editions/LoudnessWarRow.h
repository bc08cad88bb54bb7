#pragma once

#include "platform/SystemColors.h"
#include "services/LoudnessWarEntry.h"

#include <QColor>
#include <QWidget>

// One entry of the DR database section: the album title (a link to the entry's page on the site) with
// "DR<avg>" in the DR colour and "(<min>–<max>)"; the codec badge (blue for a lossless codec, else
// orange) with the source and the year; and, once the entry's details are known, the pressing line with
// its label, catalogue number and country.
//
// The row is tinted against `myDR`, the DR of the user's copy: the accent colour when the entry's DR is
// the same, green when it is higher, nothing when it is lower or when there is no DR of the user's (below 1).
class LoudnessWarRow : public QWidget {
    Q_OBJECT

public:
    LoudnessWarRow(const LoudnessWarEntry &entry, int myDR, QWidget *parent = nullptr);

    const LoudnessWarEntry &entry() const { return m_entry; }
    // The row's background; invalid when clear.
    QColor tint() const;
    bool hasPressingLine() const { return m_pressingLine != nullptr; }

    // The codec badge's colour: blue when the lower-cased codec contains "lossless", else orange.
    static SystemColor codecColor(const QString &codec);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildTitleLine();
    QWidget *buildSourceLine();
    QWidget *buildPressingLine();

    LoudnessWarEntry m_entry;
    int m_myDR;
    QWidget *m_pressingLine = nullptr;
};
