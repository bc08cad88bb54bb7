/*
 * Shows the album cover of a song file, or a placeholder while there is none. The constructor and
 * setFile both start load, a coroutine that runs Album::findCover for the song's folder on
 * workPool and then keeps the result only if the view still exists and still shows that file. A
 * kept result drops the cached pixmap and repaints, so paintEvent scales the new image again.
 * paintEvent rebuilds m_scaled only when the pixel size it needs changes, so repeated paints at
 * one size reuse it.
 */
#include "ui/kit/CoverView.h"
#include "core/WorkPool.h"

#include "core/Album.h"
#include "core/AppSettings.h"
#include "platform/Symbols.h"
#include "platform/SystemColors.h"
#include "platform/TextStyles.h"
#include "ui/kit/CoverPlaceholder.h"

#include <QCoroFuture>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QtConcurrent>

CoverView::CoverView(const QString &file, QWidget *parent) : QWidget(parent), m_file(file)
{
    load(m_file);
}

void CoverView::setFile(const QString &file)
{
    // The same path starts no new search, so the folder is not read again.
    if (file == m_file)
        return;
    m_file = file;
    load(m_file);
}

void CoverView::setCornerRadius(qreal radius)
{
    m_cornerRadius = radius;
    update();
}

QString CoverView::folderOf(const QString &libraryPath, const QString &file)
{
    const qsizetype slash = file.lastIndexOf(QLatin1Char('/'));
    // Example: library "/music" and file "Artist/Album/01.flac" give "/music/Artist/Album"; file
    // "01.flac", with no slash, gives "/music/".
    return libraryPath + QLatin1Char('/') + (slash < 0 ? QString() : file.left(slash));
}

QCoro::Task<> CoverView::load(QString file)
{
    if (file.isEmpty())
        co_return;
    // The view may be deleted while the search runs; the QPointer is then null and the result is
    // dropped.
    QPointer<CoverView> self(this);
    const QString folder = folderOf(AppSettings::shared()->musicLibraryPath(), file);
    QFuture<std::optional<QImage>> search = QtConcurrent::run(workPool(), &Album::findCover, folder);
    const std::optional<QImage> found = co_await search;
    // A later setFile may have started another search; this stale one must not overwrite it. For
    // example, a search for A that ends after m_file became B is dropped.
    if (!self || self->m_file != file)
        co_return;
    self->m_image = found;
    self->m_scaled = QPixmap();
    self->update();
    Q_EMIT self->imageLoaded();
}

void CoverView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The clip is set before either branch, so the image and the placeholder both get the rounded
    // corners.
    if (m_cornerRadius > 0) {
        QPainterPath bounds;
        bounds.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
        painter.setClipPath(bounds);
    }
    if (!m_image) {
        paintPlaceholder(painter);
        return;
    }
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    // Expanding fills the widget and may overflow it. Example: a 1000 x 500 image in a 48 x 48
    // view at ratio 2 needs 96 x 96 px and scales to 192 x 96.
    if (m_scaled.isNull() ||
        m_scaled.size() != m_image->size().scaled(pixels, Qt::KeepAspectRatioByExpanding)) {
        m_scaled = QPixmap::fromImage(
            m_image->scaled(pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    }
    // Set on every paint so the pixmap's logical size follows the current ratio.
    m_scaled.setDevicePixelRatio(ratio);
    const QSizeF shown = QSizeF(m_scaled.size()) / ratio;
    // Centres the overflow, which the clip cuts off. In the example the width is 96 and x is (48 -
    // 96) / 2 = -24.
    const QPointF topLeft((width() - shown.width()) / 2, (height() - shown.height()) / 2);
    painter.drawPixmap(topLeft, m_scaled);
}

void CoverView::paintPlaceholder(QPainter &painter)
{
    // The Look keeps its corner radius of 0 because the clip above already rounds the corners. The
    // symbol is as tall as a Caption line.
    CoverPlaceholder::paint(painter, QRectF(rect()),
                            {.symbolSide = QFontMetricsF(TextStyles::font(TextStyle::Caption)).height()},
                            palette());
}
