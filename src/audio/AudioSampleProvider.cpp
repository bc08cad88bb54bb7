#include "audio/AudioSampleProvider.h"

#include "core/AppSettings.h"

#include <QFileInfo>
#include <QThreadPool>

#include <chrono>

namespace {

double steadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool isLocalHost(const QString &host)
{
    return host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1");
}

} // namespace

AudioSampleProvider *AudioSampleProvider::shared()
{
    static AudioSampleProvider *const provider = new AudioSampleProvider; // lives for the whole run
    return provider;
}

AudioSampleProvider::AudioSampleProvider(Clock clock)
    : m_clock(clock ? std::move(clock) : Clock(steadySeconds))
    , m_fileReader(std::make_shared<FileAudioReader>())
{
}

AudioSampleProvider::~AudioSampleProvider() = default;

QString AudioSampleProvider::configuredFifoPath()
{
    for (const AppSettings::MPDOutput &output : AppSettings::detectFromMPDConf().outputs) {
        if (output.type == QLatin1String("fifo") && output.path && !output.path->isEmpty())
            return *output.path;
    }
    return QStringLiteral("/tmp/mpd.fifo");
}

bool AudioSampleProvider::fifoAvailable() const
{
    return isLocalHost(AppSettings::shared()->mpdHost()) && QFileInfo::exists(m_fifoPath);
}

void AudioSampleProvider::start(const QString &file)
{
    ++m_views;
    m_fifoPath = configuredFifoPath();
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

void AudioSampleProvider::followSource()
{
    if (m_views == 0) {
        m_fifo.stop();
        return;
    }
    if (m_fifoPath.isEmpty())
        m_fifoPath = configuredFifoPath();
    if (fifoAvailable()) {
        if (!m_fifoOutputChecked) {
            m_fifoOutputChecked = true;
            QThreadPool::globalInstance()->start([] { AppSettings::ensureFifoOutput(); });
        }
        m_fifo.start(m_fifoPath);
        return;
    }
    m_fifo.stop();
    if (m_playingFile.isEmpty() || m_playingFile == m_requestedFile)
        return;
    // A failed decode is not retried until another file has played: its name stays requested.
    m_requestedFile = m_playingFile;
    QThreadPool::globalInstance()->start([reader = m_fileReader, file = m_playingFile] { reader->prepare(file); });
}

double AudioSampleProvider::estimatedPosition() const
{
    return m_isPlaying ? m_lastElapsed + (m_clock() - m_lastUpdateTime) : m_lastElapsed;
}

QList<float> AudioSampleProvider::getSamples()
{
    return read(&FIFOReader::samples, &FileAudioReader::samples);
}

QList<float> AudioSampleProvider::getAccumulatedSamples()
{
    return read(&FIFOReader::accumulatedSamples, &FileAudioReader::accumulatedSamples);
}

QList<float> AudioSampleProvider::read(QList<float> (FIFOReader::*fromFifo)() const,
                                       QList<float> (FileAudioReader::*fromFile)() const)
{
    followSource();
    if (fifoAvailable())
        return (m_fifo.*fromFifo)();
    m_fileReader->update(estimatedPosition());
    return ((*m_fileReader).*fromFile)();
}
