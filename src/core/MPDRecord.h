#pragma once

#include <QMap>
#include <QString>

// One record of an MPD reply: reply key to value ("file", "Title", "Time", ...).
using MPDRecord = QMap<QString, QString>;
