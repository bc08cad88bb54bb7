/*
 * Shows an artist's picture as a rounded square scaled on the work pool, with a placeholder until
 * the scaling is done, and opens the whole picture in a popover on a left click. setPicture bumps
 * a generation counter, so a scaled square that arrives after a newer picture was set is dropped.
 * hasPicture() reads the scaled pixmap, not the source image, so the fixed size moves from the
 * placeholder side to the picture side only once scaling ends. showFullImage scales the kept
 * source image again for the popover.
 */
#include "ui/browsers/ArtistPortrait.h"
#include "core/WorkPool.h"

#include "platform/Symbols.h"
#include "platform/SystemColors.h"
#include "ui/kit/CoverPlaceholder.h"
#include "ui/kit/Popover.h"
#include "ui/kit/RoundedSquare.h"

#include <QFutureWatcher>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <cmath>

ArtistPortrait::ArtistPortrait(const Look &look, QWidget *parent) : QWidget(parent), m_look(look)
{
    setObjectName(QStringLiteral("artistPortrait"));
    setFixedSize(sizeHint());
}

QSize ArtistPortrait::sizeHint() const
{
    const int side = hasPicture() ? m_look.pictureSide : m_look.placeholderSide;
    return {side, side};
}

void ArtistPortrait::setPicture(const QImage &picture)
{
    // The counter is raised before anything else, so any scaling still running becomes stale and
    // its finished handler returns without touching the widget.
    const quint64 generation = ++m_generation;
    m_picture = picture;
    // Clearing the shown pixmap makes hasPicture() false, so the placeholder paints at its own
    // side until the new square arrives; a null picture leaves it that way.
    m_shown = {};
    unsetCursor();
    setFixedSize(sizeHint());
    update();
    if (picture.isNull())
        return;
    const qreal ratio = devicePixelRatioF();
    // The square is cut in device pixels. For example, side 160 at ratio 1.5 gives ceil(240) = 240
    // pixels and radius 12, and the result is later tagged with that ratio so it draws at 160
    // logical px.
    const int pixels = int(std::ceil(m_look.pictureSide * ratio));
    const qreal radius = kCornerRadius * ratio;
    auto *watcher = new QFutureWatcher<QImage>(this);
    // The handler runs on the widget's thread. The watcher is parented to the widget and deletes
    // itself after one result.
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, generation, ratio] {
        watcher->deleteLater();
        // A later picture (or none) replaced this one while it was being scaled.
        if (generation != m_generation)
            return;
        m_shown = QPixmap::fromImage(watcher->result());
        m_shown.setDevicePixelRatio(ratio);
        if (m_look.opensFullImage)
            setCursor(Qt::PointingHandCursor);
        setFixedSize(sizeHint());
        update();
    });
    watcher->setFuture(QtConcurrent::run(
        workPool(), [picture, pixels, radius] { return RoundedSquare::cut(picture, pixels, radius); }));
}

void ArtistPortrait::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (hasPicture()) {
        painter.drawPixmap(QRect(0, 0, m_look.pictureSide, m_look.pictureSide), m_shown);
        return;
    }
    CoverPlaceholder::paint(painter, QRectF(0, 0, m_look.placeholderSide, m_look.placeholderSide),
                            {.cornerRadius = kCornerRadius,
                             .symbolSide = qreal(m_look.symbolSide),
                             .symbol = m_look.placeholderSymbol,
                             .symbolColor = m_look.symbolColor},
                            palette());
}

void ArtistPortrait::setSymbolColor(const QColor &color)
{
    m_look.symbolColor = color;
    update();
}

void ArtistPortrait::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    // Only a release inside the widget opens the popover, so a press dragged outside does nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        showFullImage();
}

void ArtistPortrait::showFullImage()
{
    // m_popover is a QPointer and turns null once the popover is destroyed, which lets a later
    // click open a new one.
    if (!hasPicture() || m_popover || !m_look.opensFullImage)
        return;
    // The picture is fitted within 600 x 600 keeping its aspect, so 1200 x 800 becomes 600 x 400.
    // The label takes that logical size while its pixmap is scaled by the device ratio.
    const QSize fitted = m_picture.size().scaled(QSize(kFullSide, kFullSide), Qt::KeepAspectRatio);
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(8, 8, 8, 8);
    auto *image = new QLabel(content);
    image->setObjectName(QStringLiteral("fullPicture"));
    QPixmap full = QPixmap::fromImage(
        m_picture.scaled(fitted * devicePixelRatioF(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    full.setDevicePixelRatio(devicePixelRatioF());
    image->setPixmap(full);
    image->setFixedSize(fitted);
    layout->addWidget(image);
    m_popover = Popover::open(this, content, Qt::BottomEdge);
}
