#pragma once

#include <QRect>

// The columns of the track list, shared by its header row and its rows so that they line up: 16 px of
// padding at both ends, then play 28 px, title (the rest), artist 140, album 140, label 100, composer
// 100, DR 40 and duration 50. A row too narrow for them all leaves out optional columns (isShown).
namespace TrackListColumns {

enum class Column { Play, Title, Artist, Album, Label, Composer, DR, Duration };

constexpr int padding = 16;
constexpr int playWidth = 28;
constexpr int artistWidth = 140;
constexpr int albumWidth = 140;
constexpr int labelWidth = 100;
constexpr int composerWidth = 100;
constexpr int drWidth = 40;
constexpr int durationWidth = 50;

// The title keeps at least this width while there is room for it: in a narrower row the optional
// columns give way, composer first, then label, album and artist. Play, DR and duration always stay.
constexpr int minTitleWidth = 120;

// Whether a column is shown in a row this wide (padding included).
bool isShown(Column column, int rowWidth);

// A column's rectangle within a row's rectangle (padding inside the row's rectangle); a column left
// out has no width, and the title column never gets a negative width.
QRect rect(Column column, const QRect &row);

} // namespace TrackListColumns
