/*
 * Draws and lays out the cover carousel's picture area and switches it among placeholder, spinner
 * and picture through setContent, which shows or hides the child widgets, places them again and
 * repaints. All geometry comes from the widget's size. imageSide clamps the shorter side, less the
 * shadow room, into 120..240. placeholderRect and imageRect centre squares of that size, and
 * placeChildren and paintEvent both read those rects, so the children and the painting stay
 * aligned. The three mouse handlers share m_pressedAt and m_dragging from press through move to
 * release, which is how a click on the picture is told apart from a drag.
 */
#include "ui/album/CoverSlotView.h"

#include "platform/SystemColors.h"
#include "ui/kit/ActivitySpinner.h"
#include "ui/kit/BareLayouts.h"
#include "ui/kit/PlainButton.h"
#include "ui/kit/PointingHand.h"
#include "ui/kit/ShadowedPicture.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/kit/TextLabel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The alpha of the picture's shadow, handed to ShadowedPicture::paint.
constexpr qreal kShadowOpacity = 0.33;
// How far the identification row sits in from the picture's right and bottom edges, in px.
constexpr int kRowPadding = 8;

// Builds one of the two overlay buttons. The symbol name is also the object name, and the help
// text is both tooltip and accessible name. It sits on black at 0.6 alpha (255 * 0.6 rounds to
// 153) with 6 px corners.
PlainButton *identificationButton(const QString &symbol, const QString &help, QWidget *parent)
{
    auto *button = new PlainButton(parent);
    button->setObjectName(symbol);
    button->setToolTip(help);
    button->setAccessibleName(help);
    button->setPadding(6, 6);
    button->setBackground(QColor(0, 0, 0, qRound(255 * 0.6)), 6);
    auto *label = new SymbolLabel(symbol, TextStyle::Body, button);
    label->setPointSize(14);
    label->setColor(QColor(Qt::white));
    button->addLabelWidget(label);
    return button;
}

} // namespace

// The identification row starts hidden, because m_identificationWanted stays false until
// setIdentificationShown(true). The final setContent(Placeholder) sets the visibility of every
// child at once.
CoverSlotView::CoverSlotView(QWidget *parent) : QWidget(parent)
{
    // Its size hint, or less where the page is narrower.
    QSizePolicy policy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    // Height-for-width lets a narrow page get a smaller square instead of a fixed 256 px tall box.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    m_emptyColumn = new QWidget(this);
    auto *column = bareColumn(m_emptyColumn, 8);
    auto *note = new SymbolLabel(QStringLiteral("music.note"), TextStyle::Body, m_emptyColumn);
    note->setPointSize(40);
    note->setColor(SystemColor::Tertiary);
    column->addWidget(note, 0, Qt::AlignHCenter);
    m_retry = new PlainButton(m_emptyColumn);
    m_retry->setObjectName(QStringLiteral("retry"));
    m_retry->labelRow()->setSpacing(4);
    m_retry->setPadding(8, 3);
    m_retry->setOutline(SystemColor::Tertiary, 5);
    m_retry->addLabelWidget(
        new SymbolLabel(QStringLiteral("arrow.trianglehead.clockwise"), TextStyle::Caption, m_retry));
    m_retry->addLabelWidget(
        new TextLabel(QStringLiteral("Retry"), TextStyle::Caption, {}, SystemColor::Primary, m_retry));
    column->addWidget(m_retry, 0, Qt::AlignHCenter);
    connect(m_retry, &QAbstractButton::clicked, this, &CoverSlotView::retryClicked);

    m_spinner = new ActivitySpinner(this);
    m_spinner->setObjectName(QStringLiteral("loading"));

    m_identification = new QWidget(this);
    m_identification->setObjectName(QStringLiteral("identification"));
    auto *row = bareRow(m_identification, 6);
    m_identify = identificationButton(QStringLiteral("checkmark.seal"), QStringLiteral("Identify pressing"),
                                      m_identification);
    m_scan = identificationButton(QStringLiteral("barcode.viewfinder"), QStringLiteral("Scan OBI"),
                                  m_identification);
    row->addWidget(m_identify);
    row->addWidget(m_scan);
    connect(m_identify, &QAbstractButton::clicked, this, &CoverSlotView::identifyClicked);
    connect(m_scan, &QAbstractButton::clicked, this, &CoverSlotView::scanClicked);

    // The pointing hand follows imageRect, which is empty outside Image, so it only appears over a
    // shown picture.
    PointingHand::applyWhere(this, [this](const QPoint &position) { return imageRect().contains(position); });
    setContent(Content::Placeholder);
}

// Example: 1200 x 800 becomes 240 x 160, and 100 x 50 becomes 240 x 120, because QSize::scaled
// enlarges as well as shrinks. An empty size gives an empty size.
QSize CoverSlotView::fittedSize(const QSize &size)
{
    if (size.isEmpty())
        return {};
    return size.scaled(kImageSide, kImageSide, Qt::KeepAspectRatio);
}

QSize CoverSlotView::sizeHint() const
{
    // The same for every content, so that paging through pictures of other shapes never moves the page.
    return QSize(kImageSide + 2 * kShadowRadius, kImageSide + 2 * kShadowRadius);
}

QSize CoverSlotView::minimumSizeHint() const
{
    return QSize(kSmallestImageSide + 2 * kShadowRadius, kSmallestImageSide + 2 * kShadowRadius);
}

// The result is a square: the height equals the width, kept between 136 and 256, which are the
// smallest and largest image side plus 8 px of shadow on each side.
int CoverSlotView::heightForWidth(int width) const
{
    return std::clamp(width, minimumSizeHint().height(), sizeHint().height());
}

// Example: a 200 x 300 widget gives 200 - 16 = 184. A widget 100 px wide gives 84, which is raised
// to the 120 minimum.
int CoverSlotView::imageSide() const
{
    return std::clamp(std::min(width(), height()) - 2 * kShadowRadius, kSmallestImageSide, kImageSide);
}

QRect CoverSlotView::placeholderRect() const
{
    // The placeholder square is 200 px, but it shrinks with the image side, for example to 184 in
    // a widget 200 px wide.
    const int side = std::min(kPlaceholderSide, imageSide());
    QRect square(0, 0, side, side);
    square.moveCenter(rect().center());
    return square;
}

QRect CoverSlotView::imageRect() const
{
    if (m_content != Content::Image)
        return {};
    // deviceIndependentSize divides by the pixmap's pixel ratio, so a copy prepared at 2x counts
    // at its on-screen size. A fitted size larger than the current side is scaled down again.
    // Example: 480 x 320 at ratio 2 gives 240 x 160, and with a side of 184 that becomes 184 x
    // 122.
    QSize shown = fittedSize(m_picture.deviceIndependentSize().toSize());
    const int side = imageSide();
    if (shown.width() > side || shown.height() > side)
        shown = shown.scaled(side, side, Qt::KeepAspectRatio);
    QRect picture(QPoint(0, 0), shown);
    picture.moveCenter(rect().center());
    return picture;
}

void CoverSlotView::showPlaceholder()
{
    // Releases the old picture's pixmap; outside Image, imageRect never reads it.
    m_picture = QPixmap();
    setContent(Content::Placeholder);
}

void CoverSlotView::showLoading()
{
    m_picture = QPixmap();
    setContent(Content::Loading);
}

void CoverSlotView::showImage(const QPixmap &picture)
{
    m_picture = picture;
    setContent(Content::Image);
}

void CoverSlotView::setIdentificationShown(bool shown)
{
    // The wish is remembered, so a later switch to Image shows the row without another call. The
    // row is visible only when the wish and Image content are both true.
    m_identificationWanted = shown;
    m_identification->setVisible(shown && m_content == Content::Image);
}

bool CoverSlotView::identificationShown() const
{
    // isVisibleTo(this) reports the row's own state even while the view itself is off screen.
    return m_identification->isVisibleTo(this);
}

void CoverSlotView::setContent(Content content)
{
    m_content = content;
    m_emptyColumn->setVisible(content == Content::Placeholder);
    m_spinner->setVisible(content == Content::Loading);
    m_identification->setVisible(m_identificationWanted && content == Content::Image);
    // Children are placed again on every switch, because imageRect depends on the content and on
    // the picture's size.
    placeChildren();
    update();
}

void CoverSlotView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeChildren();
}

void CoverSlotView::placeChildren()
{
    const QRect square = placeholderRect();
    // The empty column and the spinner are centred on the placeholder square at their size hints.
    m_emptyColumn->resize(m_emptyColumn->sizeHint());
    m_emptyColumn->move(square.center() - m_emptyColumn->rect().center());
    m_spinner->resize(m_spinner->sizeHint());
    m_spinner->move(square.center() - m_spinner->rect().center());
    const QRect picture = imageRect();
    m_identification->resize(m_identification->sizeHint());
    // The row sits at the picture's bottom-right corner, inset by 8 px; right() + 1 and bottom() +
    // 1 turn QRect's inclusive edges into exclusive ones. With no picture, imageRect is empty and
    // the row lands off to the top-left, but it is hidden then.
    m_identification->move(picture.right() + 1 - kRowPadding - m_identification->width(),
                           picture.bottom() + 1 - kRowPadding - m_identification->height());
}

void CoverSlotView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Placeholder and Loading paint the same rounded square; only the child drawn on top differs.
    if (m_content != Content::Image) {
        QPainterPath square;
        square.addRoundedRect(QRectF(placeholderRect()), kCornerRadius, kCornerRadius);
        painter.fillPath(square, SystemColors::color(SystemColor::Quaternary, palette()));
        return;
    }
    const QRectF picture(imageRect());
    ShadowedPicture::paint(painter, picture, m_picture, kCornerRadius, kShadowRadius, kShadowOpacity);
}

void CoverSlotView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // Only a left press starts tracking. While m_pressedAt is set, a gesture is in progress for
    // move and release.
    m_pressedAt = event->position();
    m_dragging = false;
}

void CoverSlotView::mouseMoveEvent(QMouseEvent *event)
{
    // Once the pointer strays 30 px from the press, the gesture counts as a drag, even if it comes
    // back before the release.
    if (m_pressedAt && QLineF(*m_pressedAt, event->position()).length() >= kDragDistance)
        m_dragging = true;
    QWidget::mouseMoveEvent(event);
}

void CoverSlotView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressedAt)
        return QWidget::mouseReleaseEvent(event);
    const QPointF translation = event->position() - *m_pressedAt;
    // The press is used up here, so a later release with no press passes to QWidget.
    m_pressedAt.reset();
    const qreal distance = QLineF(QPointF(), translation).length();
    // Example: a press at (10,10) and a release at (50,20) give a translation of (40,10), about 41
    // px long, so dragEnded((40,10)) is emitted. A move that reached 30 px and then came back is
    // reported the same way.
    if (m_dragging || distance >= kDragDistance) {
        m_dragging = false;
        Q_EMIT dragEnded(translation);
        return;
    }
    // A pointer that wandered is neither a click nor a drag.
    if (distance < QApplication::startDragDistance() && imageRect().contains(event->position().toPoint()))
        Q_EMIT imageClicked();
}
