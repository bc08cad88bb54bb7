#pragma once

#include <QString>

// One album as the Loudness War DR database lists it: its measured dynamic range and what was
// measured. Label, catalogue number and country come only from the album's own page
// (LoudnessWarService::fetchDetail) and are empty until then.
struct LoudnessWarEntry {
    // The database's numeric album id, as text, when the entry's row links to its album page;
    // otherwise "row-<n>", n counting the entries of the list from 0 (such an entry has no page).
    QString id;
    QString artist;
    QString album;
    QString year;
    int drAvg = 0;  // the album's DR value
    int drMin = 0;  // its lowest track DR
    int drMax = 0;  // its highest track DR
    QString codec;  // of the measured files: "FLAC", "MP3"
    QString source; // the medium: "CD", "Vinyl"
    QString label;
    QString catalogNumber;
    QString country;

    bool operator==(const LoudnessWarEntry &) const = default;
};
