#include "ui/window/NowPlayingPosition.h"

#include "ui/nowplaying/WaveformView.h"
#include "player/PlayerViewModel.h"
#include "core/Text.h"
#include "ui/kit/CapsuleProgressBar.h"
#include "ui/kit/TextLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

QColor whiteAt(qreal opacity)
{
    QColor white(Qt::white);
    white.setAlphaF(float(opacity));
    return white;
}

TextLabel *timeLabel(const char *name, QWidget *parent)
{
    auto *label = new TextLabel({}, TextStyle::Caption2, TextStyles::Monospaced, SystemColor::Tertiary, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

} // namespace

NowPlayingPosition::NowPlayingPosition(PlayerViewModel *vm, QWidget *parent)
    : QWidget(parent)
    , m_vm(vm)
{
    setObjectName(QStringLiteral("position"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);

    m_waveform = new WaveformView(this);
    m_waveform->setObjectName(QStringLiteral("waveform"));
    m_waveform->setFixedHeight(32);
    m_waveform->setPlayedColor(whiteAt(0.8));
    m_waveform->setUnplayedColor(whiteAt(0.2));
    column->addWidget(m_waveform);

    m_progress = new CapsuleProgressBar(whiteAt(0.7), this);
    m_progress->setObjectName(QStringLiteral("progress"));
    m_progress->setFixedHeight(4);
    column->addWidget(m_progress);

    auto *times = new QHBoxLayout;
    times->setContentsMargins(0, 0, 0, 0);
    m_elapsed = timeLabel("elapsed", this);
    m_duration = timeLabel("duration", this);
    times->addWidget(m_elapsed);
    times->addStretch(1);
    times->addWidget(m_duration);
    column->addLayout(times);

    connect(vm, &PlayerViewModel::durationChanged, this, &NowPlayingPosition::updateDuration);
    connect(vm, &PlayerViewModel::elapsedChanged, this, &NowPlayingPosition::updateElapsed);
    connect(vm, &PlayerViewModel::waveformPeaksChanged, this, &NowPlayingPosition::updatePeaks);
    updatePeaks();
    updateDuration();
}

double NowPlayingPosition::fraction() const
{
    const double duration = m_vm->duration();
    return duration > 0 ? m_vm->elapsed() / duration : 0;
}

void NowPlayingPosition::updateDuration()
{
    setVisible(m_vm->duration() > 0);
    m_duration->setText(Text::durationText(m_vm->duration()));
    updateElapsed();
}

void NowPlayingPosition::updatePeaks()
{
    const QList<float> peaks = m_vm->waveformPeaks();
    m_waveform->setPeaks(peaks);
    m_waveform->setVisible(!peaks.isEmpty());
    m_progress->setVisible(peaks.isEmpty());
    updateElapsed();
}

void NowPlayingPosition::updateElapsed()
{
    if (m_vm->duration() <= 0)
        return;
    m_elapsed->setText(Text::durationText(m_vm->elapsed()));
    // Only the one of the two that is shown repaints.
    m_waveform->setProgress(fraction());
    m_progress->setFraction(fraction());
}
