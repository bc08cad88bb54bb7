#pragma once

#include <QTimer>
#include <QWidget>

class AudioSampleProvider;

// The base of the visualizers: while the view is shown it keeps the sample feed
// (AudioSampleProvider::shared()) running and calls tick() thirty times a second; while it is hidden
// it neither ticks nor keeps the feed busy. A shown view that cannot be seen (scrolled out of its
// viewport, clipped away, or in a window that is not exposed) skips its frames: it asks the feed for
// nothing and computes nothing until it can be seen again.
class SampleFeedView : public QWidget {
    Q_OBJECT
public:
    static constexpr int framesPerSecond = 30;

    ~SampleFeedView() override;
    bool isFeeding() const { return m_feeding; }
    // Some of the view can be seen on screen.
    bool isOnScreen() const;

protected:
    explicit SampleFeedView(QWidget *parent = nullptr);

    // The view is about to start ticking (it appeared).
    virtual void appeared() {}
    // One frame: take samples from the feed and update the drawing data.
    virtual void tick(AudioSampleProvider &feed) = 0;

    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void stopFeeding();

    QTimer m_timer;
    bool m_feeding = false;
};
