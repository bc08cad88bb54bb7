/*
 * Defines the constructor that attaches the org.mpris.MediaPlayer2 adaptor to its parent object.
 */
#include "platform/MprisRootAdaptor.h"

MprisRootAdaptor::MprisRootAdaptor(QObject *parent) : QDBusAbstractAdaptor(parent) {}
