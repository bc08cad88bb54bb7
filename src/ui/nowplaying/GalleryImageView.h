#pragma once

#include <QCoroTask>
#include <QImage>
#include <QWidget>

class QVariantAnimation;

// The full-screen player's picture: an image fitted within the widget (aspect kept, centred, at most
// `maxHeight` pixels high when set), clipped to a rounded rectangle of radius 12 and lying on a soft
// shadow (radius 20, black at 0.33, no offset). Without an image it draws nothing.
//
// The fitted picture and its shadow are made on the thread pool, once per image and size; until they
// are ready the widget keeps showing the previous ones where they were. A new image then cross-fades over
// the previous one in 0.5 s (ease in and out); a new size alone does not fade. A repaint only copies images.
class GalleryImageView : public QWidget {
    Q_OBJECT

public:
    explicit GalleryImageView(QWidget *parent = nullptr);

    static constexpr qreal kCornerRadius = 12;
    static constexpr int kShadowRadius = 20;

    // A null image shows nothing.
    void setImage(const QImage &image);
    QImage image() const { return m_image; }
    // 0: no limit.
    void setMaxHeight(int pixels);

    // Where the picture lies in the widget for the current image and size; empty without an image.
    QRect pictureRect() const;
    // Whether what is painted is the current image at the current size.
    bool isPrepared() const;
    // Whether the current picture is still fading in over the previous one.
    bool isFading() const;

    QSize sizeHint() const override { return QSize(400, 400); }

Q_SIGNALS:
    // The picture for the current image and size is ready and shown.
    void prepared();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The picture and its shadow for one image and rectangle.
    struct Drawing {
        QImage picture; // the image fitted and rounded, at device pixels
        QImage shadow;  // the shadow around the picture, margin kShadowRadius on each side, at device pixels
        QRect rect;     // where the picture lies
        qint64 imageKey = 0;
    };
    static Drawing draw(const QImage &image, QRect target, qreal ratio);
    void prepareSoon();
    QCoro::Task<> prepare(QImage image, QRect target, qreal ratio);

    QImage m_image;
    int m_maxHeight = 0;
    Drawing m_drawing;
    Drawing m_fadingFrom; // the previous picture while the current one fades in
    QVariantAnimation *m_fade;
    double m_fadeProgress = 1;
    bool m_preparing = false;
};
