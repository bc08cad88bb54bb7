#pragma once

#include "player/ListeningStats.h"

#include "ui/stats/StatsBlock.h"

class QLabel;
class SymbolLabel;
class TextLabel;

// The summary at the top of the Stats page: on the left the headphones symbol in the accent colour, the
// period's listening time ("42m", "1h 5m") in a large rounded bold face and its caption ("Total
// listening time" for All Time, "<period> listening time" otherwise); on the right four chips — plays,
// tracks, artists, albums — each a symbol in the accent colour, the value as a plain integer and its label.
// The block spans the page's width with its content centred, inset 24.
class StatsSummary : public StatsBlock {
    Q_OBJECT

public:
    explicit StatsSummary(QWidget *parent = nullptr);

    void setSummary(const ListeningStats::Summary &summary, ListeningStats::TimePeriod period);

    QString timeText() const;
    QString captionText() const;
    // The value of the chip labelled `label` ("plays", "tracks", "artists", "albums").
    QString chipValue(const QString &label) const;

private:
    void applyAccent();

    QList<SymbolLabel *> m_accentSymbols;
    QLabel *m_time = nullptr;
    TextLabel *m_caption = nullptr;
    QList<TextLabel *> m_chipValues;
};
