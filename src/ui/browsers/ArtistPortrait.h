#pragma once

#include "ui/kit/Popover.h"

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <optional>

// The picture at the head of an artist or composer page: the picture cut to fill a square with
// rounded corners (radius 8), or, without one, a smaller rounded square in the quaternary colour with
// a placeholder symbol. Unless the look says otherwise, a click on a picture opens a popover with the whole
// picture fitted within 600 x 600 px; the placeholder takes no clicks and keeps the arrow cursor.
//
// The shown square is scaled from the picture on the thread pool; until it arrives the placeholder
// shows.
class ArtistPortrait : public QWidget {
    Q_OBJECT

public:
    struct Look {
        int pictureSide = 160;
        int placeholderSide = 140;
        QString placeholderSymbol = QStringLiteral("person.fill");
        int symbolSide = 40;
        std::optional<QColor> symbolColor; // the tertiary colour when none
        bool opensFullImage = true;
    };
    static constexpr int kCornerRadius = 8;
    static constexpr int kFullSide = 600;

    explicit ArtistPortrait(const Look &look, QWidget *parent = nullptr);

    void setPicture(const QImage &picture);
    void setSymbolColor(const QColor &color);
    bool hasPicture() const { return !m_shown.isNull(); }
    // Whether the full-size popover is open.
    bool isFullImageShown() const { return m_popover != nullptr; }
    // Opens the full-size popover; nothing without a picture.
    void showFullImage();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Look m_look;
    QImage m_picture;
    QPixmap m_shown;
    quint64 m_generation = 0;
    QPointer<Popover> m_popover;
};
