#pragma once

#include "core/Album.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// One album on which one person is credited as a producer, engineer, mixer and the like, with that
// person's roles on it: in credit order, each exactly as the release writes it (attributes in brackets
// included), a role credited twice listed twice. Identified by `id`, the album's id.
struct ProducerAlbum {
    QString id;
    Album album;
    QStringList roles;
};

// Credit name, as the release spells it, to the albums that credit it, in library order.
using ProducerMap = QHash<QString, QList<ProducerAlbum>>;
