/*
 * Copies a release's pressing fields into a PressingInfo, with the year turned to text and left
 * empty when it is 0 or less.
 */
#include "services/DiscogsRelease.h"

PressingInfo DiscogsRelease::toPressingInfo() const
{
    PressingInfo info;
    info.discogsId = id;
    info.catalogNumber = catalogNumber;
    info.label = label;
    info.country = country;
    info.year = year > 0 ? QString::number(year) : QString();
    info.formats = formats;
    info.masteringEngineer = masteringEngineer;
    info.url = url;
    info.cutBy = cutBy;
    info.pressedAt = pressedAt;
    info.recordedAt = recordedAt;
    info.mixedAt = mixedAt;
    info.matrixRunout = matrixRunout;
    return info;
}
