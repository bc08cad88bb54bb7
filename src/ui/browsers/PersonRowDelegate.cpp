#include "ui/browsers/PersonRowDelegate.h"

#include "platform/Symbols.h"
#include "platform/SystemColors.h"
#include "platform/TextStyles.h"
#include "ui/kit/ArtistPictureLoader.h"

#include <QFontMetrics>
#include <QListView>
#include <QSet>
#include <QPainter>

#include <cmath>

namespace {

constexpr int kPadH = 16;
constexpr int kPadV = 8;
constexpr int kSpacing = 12;
constexpr int kLineGap = 2;

} // namespace

namespace {

// Calls `visit` with each row in the list's view, top to bottom.
void forRowsInView(const QListView *list, const std::function<void(int row, const QRect &rect)> &visit)
{
    const QRect view = list->viewport()->rect();
    const int rows = list->model()->rowCount();
    for (int row = list->indexAt(view.topLeft()).row(); row >= 0 && row < rows; ++row) {
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        if (!rect.intersects(view))
            break;
        visit(row, rect);
    }
}

} // namespace

void PersonRowDelegate::dropHiddenPictureRequests(const QListView *list, const QObject *owner,
                                                  const std::function<QString(int)> &nameOf)
{
    QSet<QString> shown;
    if (list->isVisible())
        forRowsInView(list, [&](int row, const QRect &) { shown.insert(nameOf(row)); });
    ArtistPictureLoader::shared().prune(owner, [&shown](const QString &name) { return shown.contains(name); });
}

void PersonRowDelegate::repaintRowsOf(const QListView *list, const QString &name,
                                      const std::function<QString(int)> &nameOf)
{
    forRowsInView(list, [&](int row, const QRect &rect) {
        if (nameOf(row) == name)
            list->viewport()->update(rect);
    });
}

PersonRowDelegate::PersonRowDelegate(const QObject *owner, QObject *parent)
    : QStyledItemDelegate(parent), m_owner(owner)
{
}

QPixmap PersonRowDelegate::symbol(const QString &name, int side, const QColor &color, qreal ratio) const
{
    const QString key = name + QLatin1Char('|') + QString::number(side) + QLatin1Char('|') +
                        QString::number(color.rgba()) + QLatin1Char('|') + QString::number(ratio);
    auto found = m_symbols.constFind(key);
    if (found != m_symbols.constEnd())
        return *found;
    const int pixels = int(std::ceil(side * ratio));
    QPixmap pixmap = QPixmap::fromImage(Symbols::image(name, QSize(pixels, pixels), color));
    pixmap.setDevicePixelRatio(ratio);
    m_symbols.insert(key, pixmap);
    return pixmap;
}

QSize PersonRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    const int text = QFontMetrics(TextStyles::font(TextStyle::Callout, TextStyles::Medium)).height() +
                     kLineGap + QFontMetrics(TextStyles::font(TextStyle::Caption)).height();
    return {200, 2 * kPadV + std::max(kPictureSide, text) + 1};
}

void PersonRowDelegate::paintPicture(QPainter *painter, const QRect &picture, const QString &name,
                                     const QPalette &palette) const
{
    const qreal ratio = painter->device()->devicePixelRatioF();
    const int pixels = int(std::ceil(kPictureSide * ratio));
    ArtistPictureLoader &loader = ArtistPictureLoader::shared();
    const ArtistPictureLoader::Picture shown = loader.picture(name, pixels, ratio);
    if (shown.state == ArtistPictureLoader::State::Unknown)
        loader.request(name, pixels, ratio, m_owner);
    if (shown.state == ArtistPictureLoader::State::Loaded) {
        painter->drawPixmap(picture, shown.pixmap);
        return;
    }
    painter->setPen(Qt::NoPen);
    painter->setBrush(SystemColors::color(SystemColor::Quaternary, palette));
    painter->drawEllipse(picture);
    const int glyph = QFontMetrics(TextStyles::font(TextStyle::Caption)).height();
    painter->drawPixmap(picture.center() - QPoint(glyph / 2, glyph / 2),
                        symbol(placeholderSymbol(), glyph, placeholderColor(palette), ratio));
}

void PersonRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    const Texts texts = textsOf(index);
    const QRect rect = option.rect;
    const QPalette &palette = option.palette;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    const int contentHeight = rect.height() - 1 - 2 * kPadV;
    const QRect picture(rect.left() + kPadH, rect.top() + kPadV + (contentHeight - kPictureSide) / 2,
                        kPictureSide, kPictureSide);
    paintPicture(painter, picture, texts.name, palette);

    const qreal ratio = painter->device()->devicePixelRatioF();
    const QFont captionFont = TextStyles::font(TextStyle::Caption);
    const int chevronSide = QFontMetrics(captionFont).height();
    const QRect chevronRect(rect.right() - kPadH - chevronSide + 1, picture.center().y() - chevronSide / 2,
                            chevronSide, chevronSide);
    painter->drawPixmap(chevronRect.topLeft(), symbol(QStringLiteral("chevron.right"), chevronSide,
                                                      SystemColors::color(SystemColor::Tertiary, palette), ratio));

    const QFont nameFont = TextStyles::font(TextStyle::Callout, TextStyles::Medium);
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics captionMetrics(captionFont);
    const int textLeft = picture.right() + 1 + kSpacing;
    const int textWidth = std::max(0, chevronRect.left() - kSpacing - textLeft);
    const int textHeight = nameMetrics.height() + kLineGap + captionMetrics.height();
    const int top = rect.top() + kPadV + (contentHeight - textHeight) / 2;
    painter->setFont(nameFont);
    painter->setPen(SystemColors::color(SystemColor::Primary, palette));
    painter->drawText(QRect(textLeft, top, textWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      nameMetrics.elidedText(texts.name, Qt::ElideRight, textWidth));
    painter->setFont(captionFont);
    painter->setPen(SystemColors::color(SystemColor::Secondary, palette));
    painter->drawText(QRect(textLeft, top + nameMetrics.height() + kLineGap, textWidth, captionMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      captionMetrics.elidedText(texts.caption, Qt::ElideRight, textWidth));

    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(palette.color(QPalette::Mid));
    painter->drawLine(rect.left() + kSeparatorInset, rect.bottom(), rect.right(), rect.bottom());
    painter->restore();
}
