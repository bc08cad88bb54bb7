/*
 * Shows one image file as a thumbnail that is decoded once, on the widget's first show. The
 * decoding runs on the work pool inside a coroutine. When it ends, the coroutine checks that the
 * widget still exists and that its generation is still current, then stores both pixmaps, stops
 * the spinner and signals loadFinished. Until then, the placeholder and spinner paint. A left
 * click on a loaded thumbnail opens a popover built from the larger pixmap and the file name.
 */
#include "ui/albums/ArtworkThumbnail.h"
#include "core/WorkPool.h"

#include "platform/SystemColors.h"
#include "platform/TextStyles.h"
#include "ui/kit/PointingHand.h"
#include "ui/kit/Popover.h"
#include "ui/kit/ShadowedPicture.h"
#include "ui/kit/TextLabel.h"

#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <QCoroFuture>

#include <cmath>

namespace {

constexpr int kShadowRadius = 2;
constexpr qreal kShadowOpacity = 0.33;
constexpr int kSpinnerSpokes = 12;
constexpr int kSpinnerMillis = 80;

// Each spoke's opacity runs from 0.15 to full by its distance behind `step`. With step 3, spoke 3
// gets (3+12−3)%12 = 0, the faintest, and spoke 2 gets 11, the fullest, so the bright spoke
// advances as step grows.
void paintSpinner(QPainter &painter, const QPointF &centre, int step, const QColor &color)
{
    constexpr qreal inner = 5;
    constexpr qreal outer = 10;
    painter.save();
    painter.translate(centre);
    for (int spoke = 0; spoke < kSpinnerSpokes; ++spoke) {
        QColor shade = color;
        shade.setAlphaF(color.alphaF() * (0.15 + 0.85 * ((spoke + kSpinnerSpokes - step) % kSpinnerSpokes) /
                                                     qreal(kSpinnerSpokes - 1)));
        painter.setPen(QPen(shade, 2, Qt::SolidLine, Qt::RoundCap));
        // Twelve spokes, 30 degrees apart, each running from radius 5 to radius 10.
        const qreal angle = 2 * M_PI * spoke / kSpinnerSpokes;
        painter.drawLine(QPointF(std::cos(angle) * inner, std::sin(angle) * inner),
                         QPointF(std::cos(angle) * outer, std::sin(angle) * outer));
    }
    painter.restore();
}

} // namespace

ArtworkThumbnail::ArtworkThumbnail(const QString &path, QWidget *parent) : QWidget(parent), m_path(path)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_spinner.setInterval(kSpinnerMillis);
    connect(&m_spinner, &QTimer::timeout, this, [this] {
        m_spinnerStep = (m_spinnerStep + 1) % kSpinnerSpokes;
        update();
    });
    // The pointing hand shows only once an image has loaded, matching the clicks that open the
    // popover.
    PointingHand::applyWhere(this, [this](const QPoint &) { return hasImage(); });
}

QSize ArtworkThumbnail::sizeHint() const
{
    if (m_thumbnail.isNull())
        return {kPlaceholderWidth, kHeight};
    // The width is in device-independent pixels: a 480 px thumbnail at ratio 2 is 240 wide.
    const QSizeF size = m_thumbnail.deviceIndependentSize();
    return {int(std::lround(size.width())), kHeight};
}

void ArtworkThumbnail::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Decoding starts only once, on the first show; later shows only restart the spinner while no
    // picture exists.
    if (!m_loadStarted) {
        m_loadStarted = true;
        load(m_path, ++m_generation);
    }
    if (m_thumbnail.isNull())
        m_spinner.start();
}

ArtworkThumbnail::Pictures ArtworkThumbnail::decode(const QString &path, qreal devicePixelRatio)
{
    // The link's target: canonicalFilePath() replaces every link in the path.
    const QString target = QFileInfo(path).canonicalFilePath();
    // The path is empty when the file is missing, and so are both pictures, which leaves the
    // placeholder in place.
    if (target.isEmpty())
        return {};
    QImageReader reader(target);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    // Both pictures are made here, from the full image, so that drawing them never scales a large scan.
    Pictures pictures;
    // The height is in device pixels: at ratio 2, 320 px high, which the ratio then draws as 160.
    pictures.thumbnail =
        image.scaledToHeight(int(std::lround(kHeight * devicePixelRatio)), Qt::SmoothTransformation);
    pictures.thumbnail.setDevicePixelRatio(devicePixelRatio);
    const int full = int(std::lround(kFullSize * devicePixelRatio));
    // The image is shrunk only when a side exceeds the cap in device pixels. At ratio 1, a 3000 x
    // 2000 scan becomes 600 x 400.
    pictures.full = image.width() > full || image.height() > full
                        ? image.scaled(full, full, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                        : image;
    pictures.full.setDevicePixelRatio(image.width() > full || image.height() > full ? devicePixelRatio : 1.0);
    return pictures;
}

QCoro::Task<> ArtworkThumbnail::load(QString path, quint64 generation)
{
    // The coroutine resumes after the await, by which time the widget may be deleted; the QPointer
    // is checked before any member is touched.
    QPointer<ArtworkThumbnail> self(this);
    // The ratio is read before suspending, while `this` is known to be alive.
    const qreal ratio = devicePixelRatioF();
    // The decoding runs to its end even when the thumbnail is gone by then; its answer is then dropped.
    const Pictures pictures = co_await QtConcurrent::run(workPool(), &ArtworkThumbnail::decode, path, ratio);
    if (!self || generation != self->m_generation)
        co_return;
    // A failed decode keeps the placeholder and its spinner, but loadFinished is still emitted.
    if (!pictures.thumbnail.isNull()) {
        self->m_thumbnail = QPixmap::fromImage(pictures.thumbnail);
        self->m_full = QPixmap::fromImage(pictures.full);
        self->m_spinner.stop();
        // The width of sizeHint changes from the placeholder's to the picture's.
        self->updateGeometry();
        self->update();
    }
    Q_EMIT self->loadFinished();
}

void ArtworkThumbnail::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_thumbnail.isNull()) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(0, 0, kPlaceholderWidth, kHeight), kCornerRadius, kCornerRadius);
        painter.fillPath(shape, SystemColors::color(SystemColor::Quaternary, palette()));
        paintSpinner(painter, QPointF(kPlaceholderWidth / 2.0, kHeight / 2.0), m_spinnerStep,
                     SystemColors::color(SystemColor::Secondary, palette()));
        return;
    }
    const QRectF picture(QPointF(0, 0), m_thumbnail.deviceIndependentSize());
    ShadowedPicture::paint(painter, picture, m_thumbnail, kCornerRadius, kShadowRadius, kShadowOpacity);
}

void ArtworkThumbnail::mouseReleaseEvent(QMouseEvent *event)
{
    // The release must fall inside the widget, so a press dragged off and released elsewhere opens
    // nothing.
    if (event->button() == Qt::LeftButton && hasImage() && rect().contains(event->position().toPoint()))
        setShowFull(true);
    QWidget::mouseReleaseEvent(event);
}

void ArtworkThumbnail::setShowFull(bool show)
{
    if (show == showFull())
        return;
    if (!show) {
        m_popover.close();
        return;
    }
    // The content is built anew for each opening, from the current larger pixmap.
    if (hasImage())
        m_popover.open(this, makePopoverContent());
}

QWidget *ArtworkThumbnail::makePopoverContent() const
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(4);
    auto *picture = new QLabel;
    picture->setObjectName(QStringLiteral("fullImage"));
    picture->setPixmap(m_full);
    picture->setAlignment(Qt::AlignCenter);
    column->addWidget(picture, 0, Qt::AlignHCenter);
    auto *name = new TextLabel(QFileInfo(m_path).fileName(), TextStyle::Caption, {}, SystemColor::Secondary);
    name->setObjectName(QStringLiteral("fileName"));
    // Plain text keeps a file name that looks like markup from being rendered as rich text.
    name->setTextFormat(Qt::PlainText);
    column->addWidget(name, 0, Qt::AlignHCenter);
    return content;
}
