#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QWidget>

// Draws a waveform (amplitudes in 0..1, normally WaveformGenerator's 400) as a smooth shape mirrored
// about the horizontal centre line: a Catmull-Rom curve through the points, at least 1 pixel thick on
// each side so that silence still shows as a thin band. The part left of the playback position is
// filled with the played colour, the rest with the unplayed colour. It fills whatever size its layout
// gives it, ignores the mouse and draws nothing for fewer than two values.
class WaveformView : public QWidget {
    Q_OBJECT
public:
    explicit WaveformView(QWidget *parent = nullptr);

    QList<float> peaks() const { return m_peaks; }
    double progress() const { return m_progress; }

    void setPeaks(const QList<float> &peaks);
    // The played fraction of the track; values outside 0..1 (or NaN) are held to that range.
    void setProgress(double progress);
    void setPlayedColor(const QColor &color);
    void setUnplayedColor(const QColor &color);

    QSize sizeHint() const override { return QSize(240, 32); }

    // One half of the shape for a canvas of the given size: from the centre line at the left edge up
    // (or, mirrored, down) through every point, then back along the centre line. Needs 2 values or more.
    static QPainterPath smoothWaveformPath(const QList<float> &peaks, QSizeF size, qreal midY, bool mirror);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The shape filled in each colour, at the widget's size in device pixels, drawn once for the values,
    // colours and size it shows: the view lies over backdrops that can change every frame (a cross-fade
    // behind it repaints it as often), and a repaint then copies the two pictures instead of laying out and
    // filling the curve again.
    struct Shapes {
        QImage played;
        QImage unplayed;
    };
    Shapes drawShapes() const;

    QList<float> m_peaks;
    Shapes m_shapes;
    double m_progress = 0;
    QColor m_playedColor;
    QColor m_unplayedColor;
};
