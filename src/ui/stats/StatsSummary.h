#pragma once

#include "player/ListeningStats.h"

#include "ui/stats/StatsBlock.h"

class QBoxLayout;
class QLabel;
class SymbolLabel;
class TextLabel;

// The summary at the top of the Stats page: on the left the headphones symbol in the accent colour, the
// period's listening time ("42m", "1h 5m") in a large rounded bold face and its caption ("Total
// listening time" for All Time, "<period> listening time" otherwise); on the right four chips — plays,
// tracks, artists, albums — each a symbol in the accent colour, the value as a plain integer and its label.
// The block spans the page's width with its content centred, inset 24. Where the block is too narrow for
// the two side by side, the chips stand centred under the time, and the time takes a smaller size where
// the large one does not fit.
class StatsSummary : public StatsBlock {
    Q_OBJECT

public:
    explicit StatsSummary(QWidget *parent = nullptr);

    void setSummary(const ListeningStats::Summary &summary, ListeningStats::TimePeriod period);

    QString timeText() const;
    QString captionText() const;
    // The value of the chip labelled `label` ("plays", "tracks", "artists", "albums").
    QString chipValue(const QString &label) const;
    // The chips stand under the time rather than beside it.
    bool isStacked() const;

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyAccent();
    // Side by side where the width holds both, one under the other otherwise.
    void arrange();

    QList<SymbolLabel *> m_accentSymbols;
    QLabel *m_time = nullptr;
    TextLabel *m_caption = nullptr;
    QList<TextLabel *> m_chipValues;
    QBoxLayout *m_row = nullptr;
    QBoxLayout *m_timeColumn = nullptr;
    QBoxLayout *m_chips = nullptr;
};
