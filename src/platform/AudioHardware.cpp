/*
 * Keeps one process-wide AudioHardware behind a mutex; the first shared() call creates an
 * AlsaAudioHardware unless setShared() installed another one before it.
 */
#include "platform/AudioHardware.h"

#include "platform/AlsaAudioHardware.h"

#include <QMutex>

namespace {
QMutex mutex;
std::shared_ptr<AudioHardware> installed;
} // namespace

std::shared_ptr<AudioHardware> AudioHardware::shared()
{
    QMutexLocker lock(&mutex);
    if (!installed)
        installed = std::make_shared<AlsaAudioHardware>();
    return installed;
}

void AudioHardware::setShared(std::shared_ptr<AudioHardware> hardware)
{
    QMutexLocker lock(&mutex);
    installed = std::move(hardware);
}
