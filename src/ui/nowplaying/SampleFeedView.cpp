/*
 * Drives a visualizer. showEvent() starts the shared sample feed and a precise timer, while
 * hideEvent() and the destructor stop both. m_feeding pairs each start with one stop. Each timeout
 * calls tick() only while the view can be seen.
 */
#include "ui/nowplaying/SampleFeedView.h"

#include "audio/AudioSampleProvider.h"

#include <QWindow>

SampleFeedView::SampleFeedView(QWidget *parent) : QWidget(parent)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    // 1000 / 30 gives 33 ms in whole milliseconds, about 30.3 frames a second.
    m_timer.setInterval(1000 / framesPerSecond);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (isOnScreen())
            tick(*AudioSampleProvider::shared());
    });
}

bool SampleFeedView::isOnScreen() const
{
    const QWindow *window = this->window()->windowHandle();
    return isVisible() && window && window->isExposed() && !visibleRegion().isEmpty();
}

SampleFeedView::~SampleFeedView()
{
    // A view destroyed while shown still stops the timer and the feed.
    stopFeeding();
}

void SampleFeedView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A show while already feeding starts nothing a second time.
    if (m_feeding)
        return;
    m_feeding = true;
    appeared();
    AudioSampleProvider::shared()->start();
    m_timer.start();
}

void SampleFeedView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    stopFeeding();
}

void SampleFeedView::stopFeeding()
{
    if (!m_feeding)
        return;
    m_feeding = false;
    m_timer.stop();
    AudioSampleProvider::shared()->stop();
}
