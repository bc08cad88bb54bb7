#include "audio/AudioSampleProvider.h"

#include "core/AppSettings.h"
#include "core/MPDConfFile.h"
#include "core/MpdHost.h"
#include "core/WorkPool.h"

#include <QFile>
#include <QThreadPool>

#include <chrono>
#include <unistd.h>

namespace {

double steadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

AudioSampleProvider *AudioSampleProvider::shared()
{
    static AudioSampleProvider *const provider = new AudioSampleProvider; // lives for the whole run
    return provider;
}

AudioSampleProvider::AudioSampleProvider(Clock clock)
    : m_clock(clock ? std::move(clock) : Clock(steadySeconds)),
      m_fileReader(std::make_shared<FileAudioReader>())
{
    AppSettings *settings = AppSettings::shared();
    const auto followHost = [this, settings] { m_hostIsLocal = MpdHost::sharesFifo(settings->mpdHost()); };
    // Watched before it is read, so that a change in between is not lost.
    m_hostWatch = QObject::connect(settings, &AppSettings::mpdHostChanged, followHost);
    followHost();
}

AudioSampleProvider::~AudioSampleProvider()
{
    QObject::disconnect(m_hostWatch);
}

QString AudioSampleProvider::configuredFifoPath()
{
    for (const MPDOutput &output : MPDConfFile::detectFromMPDConf().outputs) {
        if (output.type == QLatin1String("fifo") && output.path && !output.path->isEmpty())
            return *output.path;
    }
    return QStringLiteral("/tmp/mpd.fifo");
}

bool AudioSampleProvider::fifoAvailable() const
{
    // Asked on every frame: the host's verdict and the pipe's path (in the system's encoding) are kept,
    // and nothing is allocated.
    if (!m_hostIsLocal.load(std::memory_order_relaxed) || m_fifoNativePath.isEmpty())
        return false;
    // While the reader runs it watches the pipe's folder, so the file system need not be asked.
    if (const std::optional<bool> exists = m_fifo.watchedPathExists())
        return *exists;
    return ::access(m_fifoNativePath.constData(), F_OK) == 0;
}

void AudioSampleProvider::setFifoPath(const QString &path)
{
    if (path == m_fifoPath)
        return;
    m_fifo.stop(); // the reader only ever reads m_fifoPath
    m_fifoPath = path;
    m_fifoNativePath = QFile::encodeName(path);
}

void AudioSampleProvider::start(const QString &file)
{
    ++m_views;
    setFifoPath(configuredFifoPath());
    if (!file.isEmpty())
        m_playingFile = file;
    followSource();
}

void AudioSampleProvider::stop()
{
    if (m_views > 0)
        --m_views;
    followSource();
}

void AudioSampleProvider::update(const QString &file, double elapsed, bool playing)
{
    m_lastElapsed = elapsed;
    m_lastUpdateTime = m_clock();
    m_isPlaying = playing;
    if (!file.isEmpty())
        m_playingFile = file;
    followSource();
}

bool AudioSampleProvider::followSource()
{
    if (m_views == 0) {
        m_fifo.stop();
        return fifoAvailable();
    }
    if (m_fifoPath.isEmpty())
        setFifoPath(configuredFifoPath());
    if (fifoAvailable()) {
        if (!m_fifoOutputChecked) {
            m_fifoOutputChecked = true;
            workPool()->start([] { MPDConfFile::ensureFifoOutput(); });
        }
        if (!m_fifo.isRunning())
            m_fifo.start(m_fifoPath);
        return true;
    }
    m_fifo.stop();
    if (m_playingFile.isEmpty() || m_playingFile == m_requestedFile)
        return false;
    // A failed decode is not retried until another file has played: its name stays requested.
    m_requestedFile = m_playingFile;
    workPool()->start([reader = m_fileReader, file = m_playingFile] { reader->prepare(file); });
    return false;
}

double AudioSampleProvider::estimatedPosition() const
{
    return m_isPlaying ? m_lastElapsed + (m_clock() - m_lastUpdateTime) : m_lastElapsed;
}

QList<float> AudioSampleProvider::getSamples()
{
    QList<float> samples;
    readSamplesInto(samples);
    return samples;
}

QList<float> AudioSampleProvider::getAccumulatedSamples()
{
    QList<float> samples;
    readAccumulatedSamplesInto(samples);
    return samples;
}

void AudioSampleProvider::readSamplesInto(QList<float> &into)
{
    read(&FIFOReader::readSamplesInto, into);
}

void AudioSampleProvider::readAccumulatedSamplesInto(QList<float> &into)
{
    read(&FIFOReader::readAccumulatedSamplesInto, into);
}

void AudioSampleProvider::read(void (FIFOReader::*fromFifo)(QList<float> &) const, QList<float> &into)
{
    if (followSource()) {
        (m_fifo.*fromFifo)(into);
        return;
    }
    // A file gives one window for both: the samples at the playing position.
    m_fileReader->update(estimatedPosition());
    m_fileReader->readWindowInto(into);
}
