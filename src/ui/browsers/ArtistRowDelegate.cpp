#include "ui/browsers/ArtistRowDelegate.h"

#include "platform/Symbols.h"
#include "platform/SystemColors.h"
#include "platform/TextStyles.h"
#include "ui/browsers/ArtistListModel.h"
#include "ui/kit/ArtistPictureLoader.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace {

constexpr int kPadH = 16;
constexpr int kPadV = 8;
constexpr int kSpacing = 12;
constexpr int kLineGap = 2;

} // namespace

ArtistRowDelegate::ArtistRowDelegate(const ArtistListModel &model, const QObject *owner, QObject *parent)
    : QStyledItemDelegate(parent), m_model(model), m_owner(owner)
{
}

QString ArtistRowDelegate::countsText(qint64 albums, qint64 tracks)
{
    return QStringLiteral("%1 albums \u00b7 %2 tracks").arg(albums).arg(tracks);
}

QPixmap ArtistRowDelegate::symbol(const QString &name, int side, const QColor &color, qreal ratio) const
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

QSize ArtistRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    const int text = QFontMetrics(TextStyles::font(TextStyle::Callout, TextStyles::Medium)).height() +
                     kLineGap + QFontMetrics(TextStyles::font(TextStyle::Caption)).height();
    return {200, 2 * kPadV + std::max(kPictureSide, text) + 1};
}

void ArtistRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    const ArtistInfo &artist = m_model.artist(index.row());
    const QRect rect = option.rect;
    const QPalette &palette = option.palette;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    const int contentHeight = rect.height() - 1 - 2 * kPadV;
    const QRect picture(rect.left() + kPadH, rect.top() + kPadV + (contentHeight - kPictureSide) / 2,
                        kPictureSide, kPictureSide);
    const qreal ratio = painter->device()->devicePixelRatioF();
    const int pixels = int(std::ceil(kPictureSide * ratio));
    ArtistPictureLoader &loader = ArtistPictureLoader::shared();
    const ArtistPictureLoader::Picture shown = loader.picture(artist.name, pixels, ratio);
    if (shown.state == ArtistPictureLoader::State::Unknown)
        loader.request(artist.name, pixels, ratio, m_owner);
    if (shown.state == ArtistPictureLoader::State::Loaded) {
        painter->drawPixmap(picture, shown.pixmap);
    } else {
        painter->setPen(Qt::NoPen);
        painter->setBrush(SystemColors::color(SystemColor::Quaternary, palette));
        painter->drawEllipse(picture);
        const int glyph = QFontMetrics(TextStyles::font(TextStyle::Caption)).height();
        painter->drawPixmap(picture.center() - QPoint(glyph / 2, glyph / 2),
                            symbol(QStringLiteral("person.fill"), glyph,
                                   SystemColors::color(SystemColor::Tertiary, palette), ratio));
    }

    const QFont captionFont = TextStyles::font(TextStyle::Caption);
    const QString chevron = QStringLiteral("chevron.right");
    const int chevronSide = QFontMetrics(captionFont).height();
    const QRect chevronRect(rect.right() - kPadH - chevronSide + 1, picture.center().y() - chevronSide / 2,
                            chevronSide, chevronSide);
    painter->drawPixmap(
        chevronRect.topLeft(),
        symbol(chevron, chevronSide, SystemColors::color(SystemColor::Tertiary, palette), ratio));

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
                      nameMetrics.elidedText(artist.name, Qt::ElideRight, textWidth));
    painter->setFont(captionFont);
    painter->setPen(SystemColors::color(SystemColor::Secondary, palette));
    painter->drawText(
        QRect(textLeft, top + nameMetrics.height() + kLineGap, textWidth, captionMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter,
        captionMetrics.elidedText(countsText(artist.albumCount, artist.trackCount), Qt::ElideRight,
                                  textWidth));

    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(palette.color(QPalette::Mid));
    painter->drawLine(rect.left() + kSeparatorInset, rect.bottom(), rect.right(), rect.bottom());
    painter->restore();
}
