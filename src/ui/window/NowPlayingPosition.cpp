#include "ui/window/NowPlayingPosition.h"

#include "core/Text.h"
#include "player/PlayerViewModel.h"
#include "ui/kit/BareLayouts.h"
#include "ui/kit/CapsuleProgressBar.h"
#include "ui/kit/TextLabel.h"
#include "ui/kit/TickingLabel.h"
#include "ui/nowplaying/WaveformView.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr int waveformHeight = 32;

QColor whiteAt(qreal opacity)
{
    QColor white(Qt::white);
    white.setAlphaF(float(opacity));
    return white;
}

} // namespace

NowPlayingPosition::NowPlayingPosition(PlayerViewModel *vm, QWidget *parent) : QWidget(parent), m_vm(vm)
{
    setObjectName(QStringLiteral("position"));
    // Hidden while nothing plays, the block keeps its room, so the page under the bar never moves when
    // playback starts or stops.
    QSizePolicy policy = sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    setSizePolicy(policy);
    auto *column = bareColumn(this, 2);

    // The waveform and the thin bar that stands in for it until the peaks arrive share one strip of the
    // waveform's height, the bar centred in it.
    auto *strip = new QWidget(this);
    strip->setFixedHeight(waveformHeight);
    auto *stripLayout = bareColumn(strip, 0);
    m_waveform = new WaveformView(strip);
    m_waveform->setObjectName(QStringLiteral("waveform"));
    m_waveform->setFixedHeight(waveformHeight);
    m_waveform->setPlayedColor(whiteAt(0.8));
    m_waveform->setUnplayedColor(whiteAt(0.2));
    stripLayout->addWidget(m_waveform);

    m_progress = new CapsuleProgressBar(whiteAt(0.7), strip);
    m_progress->setObjectName(QStringLiteral("progress"));
    m_progress->setFixedHeight(4);
    stripLayout->addWidget(m_progress, 0, Qt::AlignVCenter);
    column->addWidget(strip);

    auto *times = bareRow();
    // The elapsed time changes every second while the duration stays: only the first is a ticking label.
    m_elapsed = new TickingLabel(TextStyle::Caption2, TextStyles::Monospaced, SystemColor::Tertiary, this);
    m_elapsed->label()->setObjectName(QStringLiteral("elapsed"));
    m_duration = new TextLabel({}, TextStyle::Caption2, TextStyles::Monospaced, SystemColor::Tertiary, this);
    m_duration->setObjectName(QStringLiteral("duration"));
    times->addWidget(m_elapsed);
    times->addStretch(1);
    times->addWidget(m_duration);
    column->addLayout(times);

    connect(vm->nowPlaying(), &NowPlaying::durationChanged, this, &NowPlayingPosition::updateDuration);
    connect(vm->nowPlaying(), &NowPlaying::elapsedChanged, this, &NowPlayingPosition::updateElapsed);
    connect(vm->analysis(), &PlayerAnalysis::waveformPeaksChanged, this, &NowPlayingPosition::updatePeaks);
    updatePeaks();
    updateDuration();
}

double NowPlayingPosition::fraction() const
{
    const double duration = m_vm->nowPlaying()->duration();
    return duration > 0 ? m_vm->nowPlaying()->elapsed() / duration : 0;
}

void NowPlayingPosition::updateDuration()
{
    setVisible(m_vm->nowPlaying()->duration() > 0);
    m_duration->setText(Text::durationText(m_vm->nowPlaying()->duration()));
    updateElapsed();
}

void NowPlayingPosition::updatePeaks()
{
    const QList<float> peaks = m_vm->analysis()->waveformPeaks();
    m_waveform->setPeaks(peaks);
    m_waveform->setVisible(!peaks.isEmpty());
    m_progress->setVisible(peaks.isEmpty());
    updateElapsed();
}

void NowPlayingPosition::updateElapsed()
{
    if (m_vm->nowPlaying()->duration() <= 0)
        return;
    m_elapsed->setText(Text::durationText(m_vm->nowPlaying()->elapsed()));
    // Only the one of the two that is shown repaints.
    m_waveform->setProgress(fraction());
    m_progress->setFraction(fraction());
}
