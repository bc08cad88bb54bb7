#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>

// The full-screen player's picture: an image fitted within the widget (aspect kept, centred, at most
// `maxHeight` pixels high when set), clipped to a rounded rectangle of radius 12 and lying on a soft
// shadow (radius 20, black at 0.33, no offset). Without an image it draws nothing.
//
// The fitted picture and the shadow are made once per image and size, so a repaint only copies pixmaps.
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

    QSize sizeHint() const override { return QSize(400, 400); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void prepare();

    QImage m_image;
    int m_maxHeight = 0;
    QPixmap m_picture; // the image fitted, rounded, at device pixels
    QPixmap m_shadow;  // the shadow around pictureRect(), margin kShadowRadius on each side
    QSize m_preparedFor;
};
