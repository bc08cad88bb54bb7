#pragma once

#include <QString>
#include <QStringList>

// The radio: queues of tracks drawn from the library around a seed.
namespace RadioEngine {

// What a radio queue is drawn around.
struct SeedContext {
    QStringList genres; // lower-cased genre names
    QString artist;
    QString decade;   // four digits ending in 0 ("1990"), or empty
    QString composer;

    bool operator==(const SeedContext &) const = default;
};

} // namespace RadioEngine
