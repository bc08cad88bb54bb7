#pragma once

#include "core/Album.h"
#include "services/PressingInfo.h"
#include "ui/kit/RoundedPanel.h"

#include <optional>

// A certified pressing as the album header shows it under its facts grid: a pale green panel (green at
// 0.1, corner radius 8, padded 12 px left and right and 8 px top and bottom, rows 6 px apart):
//
//  1. a green "checkmark.seal.fill", the label in bold (when known), a "·" and the country (when known);
//  2. the catalogue number (monospaced), a "·" and the year, each when known (the row is there even when
//     both are empty);
//  3. the formats joined by ", ", when there are any;
//  4. when hasDetailedInfo() holds or the mastering engineer is known: a divider, then one detail row for
//     each known value of "Mastered by", "Cut by", "Pressed at", "Recorded at", "Mixed at" and "Matrix"
//     (the runout in a monospaced face).
class PressingBadge : public RoundedPanel {
    Q_OBJECT

public:
    explicit PressingBadge(const PressingInfo &info, QWidget *parent = nullptr);

    const PressingInfo &info() const { return m_info; }

    // One labelled row of the badge: the label in a 78 px column, the value beside it wrapping onto as
    // many lines as it needs.
    static QWidget *pressingDetail(const QString &label, const QString &value, bool monospaced,
                                   QWidget *parent = nullptr);

    // The album's certified pressing: the pressing store's answer for the album folder (library path, "/",
    // folder, links resolved).
    static std::optional<PressingInfo> currentPressing(const Album &album);
    // Shows the badge of the album's current pressing in `slot` (the header's badge slot, shown only while
    // there is one), in place of the one it holds unless that shows the same pressing. The page calls it
    // again whenever the album or the pressing store changes.
    static void showIn(QWidget *slot, const Album &album);

private:
    PressingInfo m_info;
};
