#pragma once

#include "platform/TextStyles.h"
#include "services/LoudnessWarEntry.h"

#include <QColor>
#include <QPalette>
#include <QString>

class QWidget;
class TextLabel;

// The pieces that the DR database section of the edition comparison page and the DR comparison popover
// share: how an entry's DR compares with the user's copy and the tint that shows it, the loading and
// no-data lines, the entry's title link and the footer that opens the site's album list.
//
// Every link opens through WebLink (http and https only); a link that cannot be formed opens nothing.
namespace LoudnessWarParts {

// How a published DR stands against the DR of the user's copy.
enum class Comparison { Same, Higher, Lower };
Comparison compare(int entryDR, int myDR);

// An entry's background: the accent colour at 0.08 opacity when Same, green at 0.04 when Higher, red at
// 0.04 when Lower.
QColor tint(Comparison comparison, const QPalette &palette);

// A small spinner beside "Querying Loudness War DB..." (caption, secondary colour); no margins.
QWidget *loadingLine(QWidget *parent);
// "No data found in Loudness War DB for this album" (caption, secondary colour); no margins.
TextLabel *noDataText(QWidget *parent);

// "DR" and the value in the DR colour, bold and monospaced.
TextLabel *drText(int dr, TextStyle style, QWidget *parent);

// The entry's album title on one line (cut with "…" when the width is short): a link that opens the
// entry's page on the site, or plain text for an entry that has no page there. Named "entryTitle".
QWidget *entryTitle(const LoudnessWarEntry &entry, TextStyle style, QWidget *parent);

// A footer line without margins: `source` (caption 2, quaternary colour, italics), a flexible space and
// "Open in browser" (caption 2, blue), which opens the site's album list for `artist` and `album`.
QWidget *footer(const QString &source, const QString &artist, const QString &album, QWidget *parent);

} // namespace LoudnessWarParts
