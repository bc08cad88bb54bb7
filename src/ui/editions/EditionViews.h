#pragma once

#include <QString>

#include <functional>

class QWidget;

// The DR comparison popover that a track row's DR badge opens, from the editions views. They install its
// maker; while none is installed, the DR badge is a plain badge.
//
// Process-wide, GUI thread only. A maker returns a new widget that its caller owns.
namespace EditionViews {

// Builds the DR comparison popover's content for a track: its artist (the album artist when the track has
// none), its album and its DR.
using DRComparisonMaker = std::function<QWidget *(const QString &artist, const QString &album, int myDR)>;

// Installs the maker for every later use; an empty function removes it.
void setDRComparisonMaker(DRComparisonMaker maker);

// The installed maker (an empty function while none is installed).
const DRComparisonMaker &drComparisonMaker();

} // namespace EditionViews
