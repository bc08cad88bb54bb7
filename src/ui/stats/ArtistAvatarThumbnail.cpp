/*
 * Shows one artist's picture through the shared ArtistPictureLoader. Its state is the name, the
 * pixmap shown, m_settled (the loader gave a final answer) and m_wantsPicture (a request waits for
 * the next paint). On showEvent and setName the widget first takes what the loader already knows.
 * Only when the answer is Unknown does it set m_wantsPicture, which paintEvent turns into a
 * request. The loader's loaded signal is checked against the current name before its result is
 * taken. prune(this, …) is called on hide, on rename and on destruction.
 */
#include "ui/stats/ArtistAvatarThumbnail.h"

#include "platform/Symbols.h"
#include "platform/SystemColors.h"
#include "platform/TextStyles.h"
#include "ui/kit/ArtistPictureLoader.h"
#include "ui/kit/BandedFill.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>
#include <utility>

ArtistAvatarThumbnail::ArtistAvatarThumbnail(const QString &name, QWidget *parent)
    : QWidget(parent), m_name(name)
{
    setObjectName(QStringLiteral("artistAvatar"));
    // loaded arrives for every artist; onLoaded filters it by name.
    connect(&ArtistPictureLoader::shared(), &ArtistPictureLoader::loaded, this,
            &ArtistAvatarThumbnail::onLoaded);
}

ArtistAvatarThumbnail::~ArtistAvatarThumbnail()
{
    // request() handed the loader this pointer, so the loader is asked to prune for this widget
    // before the widget goes.
    ArtistPictureLoader::shared().prune(this, [](const QString &) { return false; });
}

void ArtistAvatarThumbnail::setName(const QString &name)
{
    if (name == m_name)
        return;
    // Pruned before the name changes, since any waiting request was made for the old name.
    ArtistPictureLoader::shared().prune(this, [](const QString &) { return false; });
    m_name = name;
    m_settled = false;
    if (!takeKnownPicture()) {
        // The placeholder until the picture comes.
        m_avatar = QPixmap();
        // The request itself waits for the paint that update() schedules.
        m_wantsPicture = true;
        update();
    }
}

int ArtistAvatarThumbnail::pixelSize() const
{
    // For example, a 36 × 40 widget at a ratio of 1.25 asks for ceil(36 × 1.25) = 45 pixels.
    return int(std::ceil(std::min(width(), height()) * devicePixelRatioF()));
}

bool ArtistAvatarThumbnail::takeKnownPicture()
{
    const ArtistPictureLoader::Picture known =
        ArtistPictureLoader::shared().picture(m_name, pixelSize(), devicePixelRatioF());
    // Any state other than Unknown is final, including one whose pixmap is null, which keeps the
    // placeholder showing.
    if (known.state == ArtistPictureLoader::State::Unknown)
        return false;
    m_avatar = known.pixmap;
    m_settled = true;
    update();
    Q_EMIT settled();
    return true;
}

void ArtistAvatarThumbnail::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The && short-circuits, so a settled thumbnail neither asks the loader nor wants a request.
    m_wantsPicture = !m_settled && !takeKnownPicture();
}

void ArtistAvatarThumbnail::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    ArtistPictureLoader::shared().prune(this, [](const QString &) { return false; });
}

void ArtistAvatarThumbnail::requestIfWanted()
{
    // Asked from the first paint after a show or a new name: the look-up then starts after the page that
    // shows the thumbnail has been drawn, not in the same turn of the event loop.
    if (!std::exchange(m_wantsPicture, false) || m_settled)
        return;
    ArtistPictureLoader::shared().request(m_name, pixelSize(), devicePixelRatioF(), this);
}

void ArtistAvatarThumbnail::onLoaded(const QString &name)
{
    // The settled check ignores a second loaded for the same name.
    if (name == m_name && !m_settled)
        takeKnownPicture();
}

void ArtistAvatarThumbnail::paintEvent(QPaintEvent *)
{
    requestIfWanted();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(width(), height());
    // The square is centred in the widget: a 50 × 36 widget gets side 36 at x = 7.
    const QRectF circle((width() - side) / 2, (height() - side) / 2, side, side);
    if (m_avatar.isNull()) {
        paintPlaceholder(painter, circle);
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The whole pixmap is scaled into the square, with smoothing because its pixel size follows
    // pixelSize() rather than the logical size.
    painter.drawPixmap(circle, m_avatar, QRectF(m_avatar.rect()));
}

void ArtistAvatarThumbnail::paintPlaceholder(QPainter &painter, const QRectF &circle)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(SystemColors::color(SystemColor::Quaternary, palette()));
    BandedFill::inBands(painter, circle, BandedFill::kEdgeRows, [&] { painter.drawEllipse(circle); });
    const qreal glyph = QFontMetricsF(TextStyles::font(TextStyle::Caption2)).height();
    // A square one caption-2 line high, centred in the circle.
    const QRectF box(circle.center() - QPointF(glyph / 2, glyph / 2), QSizeF(glyph, glyph));
    Symbols::paint(painter, box, QStringLiteral("person.fill"),
                   SystemColors::color(SystemColor::Tertiary, palette()));
}
