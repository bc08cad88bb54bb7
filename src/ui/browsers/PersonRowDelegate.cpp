/*
 * Paints the leading picture of person rows and keeps picture look-ups to the rows on screen.
 * paintLeading asks the shared ArtistPictureLoader for the picture at the device's pixel size. It
 * queues a request under the owner when the state is Unknown, and draws the pixmap once it is
 * Loaded; until then it draws a placeholder circle and symbol. The two static helpers walk only
 * the rows in view: one prunes the owner's waiting requests to the names shown, the other repaints
 * the rows whose picture just arrived.
 */
#include "ui/browsers/PersonRowDelegate.h"

#include "platform/TextStyles.h"
#include "ui/kit/ArtistPictureLoader.h"

#include <QFontMetrics>
#include <QListView>
#include <QPainter>
#include <QSet>

#include <cmath>

namespace {

// Calls `visit` with each row in the list's view, top to bottom.
void forRowsInView(const QListView *list, const std::function<void(int row, const QRect &rect)> &visit)
{
    const QRect view = list->viewport()->rect();
    const int rows = list->model()->rowCount();
    // The walk starts at the row under the viewport's top-left corner. With no row there, for
    // example in an empty list, indexAt gives row -1 and the loop does not run.
    for (int row = list->indexAt(view.topLeft()).row(); row >= 0 && row < rows; ++row) {
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        // The rows run top to bottom, so the first row outside the view ends the walk.
        if (!rect.intersects(view))
            break;
        visit(row, rect);
    }
}

} // namespace

PersonRowDelegate::PersonRowDelegate(const QObject *owner, Placeholder placeholder,
                                     std::function<Row(int)> rowAt, QObject *parent)
    : BrowserRowDelegate(kPictureSide, parent), m_owner(owner), m_placeholder(std::move(placeholder)),
      m_rowAt(std::move(rowAt))
{
}

void PersonRowDelegate::dropHiddenPictureRequests(const QListView *list, const QObject *owner,
                                                  const std::function<QString(int)> &nameOf)
{
    QSet<QString> shown;
    // A hidden list adds no names, so prune drops every waiting request of the owner.
    if (list->isVisible())
        forRowsInView(list, [&](int row, const QRect &) { shown.insert(nameOf(row)); });
    ArtistPictureLoader::shared().prune(owner,
                                        [&shown](const QString &name) { return shown.contains(name); });
}

void PersonRowDelegate::repaintRowsOf(const QListView *list, const QString &name,
                                      const std::function<QString(int)> &nameOf)
{
    forRowsInView(list, [&](int row, const QRect &rect) {
        if (nameOf(row) == name)
            list->viewport()->update(rect);
    });
}

void PersonRowDelegate::paintLeading(QPainter *painter, const QRect &picture,
                                     const QStyleOptionViewItem &option, int row) const
{
    const QString name = rowAt(row).name;
    const qreal ratio = painter->device()->devicePixelRatioF();
    // The size is rounded up to whole device pixels: at ratio 1.5, 36 gives 54; at 1.33, 47.88
    // gives 48.
    const int pixels = int(std::ceil(kPictureSide * ratio));
    ArtistPictureLoader &loader = ArtistPictureLoader::shared();
    const ArtistPictureLoader::Picture shown = loader.picture(name, pixels, ratio);
    // Only the Unknown state asks for the picture, so repaints in any other state send no new
    // request.
    if (shown.state == ArtistPictureLoader::State::Unknown)
        loader.request(name, pixels, ratio, m_owner);
    if (shown.state == ArtistPictureLoader::State::Loaded) {
        painter->drawPixmap(picture, shown.pixmap);
        return;
    }
    painter->setPen(Qt::NoPen);
    painter->setBrush(SystemColors::color(SystemColor::Quaternary, option.palette));
    painter->drawEllipse(picture);
    // The glyph is as tall as a caption line, and it is centred by moving it half its side up and
    // left from the circle's centre.
    const int glyph = QFontMetrics(TextStyles::font(TextStyle::Caption)).height();
    painter->drawPixmap(picture.center() - QPoint(glyph / 2, glyph / 2),
                        symbol(m_placeholder.symbol, glyph, m_placeholder.color(option.palette), ratio));
}
