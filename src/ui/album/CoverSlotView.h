#pragma once

#include <QPixmap>
#include <QPoint>
#include <QWidget>

#include <optional>

class PlainButton;

// The picture area of the album page's cover carousel: one of three contents at a time, centred in a
// square of 240 px and the shadow's room round it. Where the page is narrower than that, the square
// gives way, down to 120 px, and what it shows is drawn smaller.
//
//  - Placeholder: a 200 x 200 px rounded square of the quaternary colour with a 40 pt music note and a
//    small bordered "Retry" button (retryClicked()).
//  - Loading: the same square with a spinner.
//  - Image: a picture fitted into 240 x 240 px (aspect kept), corners rounded to 8 px, a soft shadow of
//    8 px (black at 0.33) round it, the pointing hand over it, and over its bottom-trailing corner the
//    identification row ("Identify pressing", "Scan OBI": white symbols on black at 0.6), shown while
//    setIdentificationShown(true).
//
// Mouse: a press and release less than the desktop's drag distance apart is a click, reported as
// imageClicked() when it lands on the picture; a drag of 30 px or more is reported once, at its release, as
// dragEnded() with its translation (release minus press). The buttons take their own clicks.
class CoverSlotView : public QWidget {
    Q_OBJECT

public:
    enum class Content { Placeholder, Loading, Image };

    static constexpr int kPlaceholderSide = 200;
    static constexpr int kImageSide = 240;
    static constexpr int kSmallestImageSide = 120;
    static constexpr int kCornerRadius = 8;
    static constexpr int kShadowRadius = 8;
    static constexpr int kDragDistance = 30;

    explicit CoverSlotView(QWidget *parent = nullptr);

    Content content() const { return m_content; }
    void showPlaceholder();
    void showLoading();
    // `picture` is drawn into imageRect(); prepare it at that size and the screen's pixel ratio.
    void showImage(const QPixmap &picture);
    void setIdentificationShown(bool shown);
    bool identificationShown() const;

    // Where the picture is drawn, in this widget's coordinates (empty unless the content is Image).
    QRect imageRect() const;
    // The size a picture of `size` takes on screen: fitted into kImageSide x kImageSide.
    static QSize fittedSize(const QSize &size);

    PlainButton *retryButton() const { return m_retry; }
    PlainButton *identifyButton() const { return m_identify; }
    PlainButton *scanButton() const { return m_scan; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

Q_SIGNALS:
    void retryClicked();
    void identifyClicked();
    void scanClicked();
    void imageClicked();
    void dragEnded(QPointF translation);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setContent(Content content);
    QRect placeholderRect() const;
    // The side of the square the picture is fitted into at the current size.
    int imageSide() const;
    void placeChildren();

    Content m_content = Content::Placeholder;
    QPixmap m_picture;
    QWidget *m_emptyColumn;
    QWidget *m_spinner;
    QWidget *m_identification;
    PlainButton *m_retry;
    PlainButton *m_identify;
    PlainButton *m_scan;
    bool m_identificationWanted = false;
    std::optional<QPointF> m_pressedAt;
    bool m_dragging = false;
};
