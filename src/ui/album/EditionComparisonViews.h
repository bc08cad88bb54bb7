#pragma once

#include "core/Album.h"

#include <QList>
#include <QSet>
#include <QString>

#include <QCoroTask>

#include <functional>

class QWidget;

// The edition comparison page that an album page shows while the comparison is asked for. The editions
// views install its maker; while none is installed, album pages do not offer the comparison.
//
// Process-wide, GUI thread only. The maker returns a new widget that its caller owns.
namespace EditionComparisonViews {

// What an edition comparison page is built with. An optional callback is an empty function.
struct EditionComparison {
    Album album; // the album page's album
    QList<Album> allAlbums;
    std::function<void(const QString &)> onPlayFile;
    std::function<void(const QString &)> onSetPreferred; // optional
    QSet<QString> preferredFiles;
    std::function<void()> onBack;                         // back to the album page's scrolling face
    std::function<QCoro::Task<>(int albumIndex)> onScanDR; // optional; an index into allAlbums
    std::function<void(const QString &)> onSelectLabel;   // optional
};
using Maker = std::function<QWidget *(const EditionComparison &comparison)>;

// Installs a maker for every later use; an empty function removes it.
void setMaker(Maker maker);
// The installed maker (an empty function while none is installed).
const Maker &maker();

} // namespace EditionComparisonViews
