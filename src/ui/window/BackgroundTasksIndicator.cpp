/*
 * Paints a gear button whose colour and dot follow the library's genre-enrichment running flag,
 * and repaints whenever that flag changes. A click toggles a BackgroundTasksPopover through
 * PopoverToggle, which is handed a lambda that builds the content. The size is a fixed square
 * large enough for both the gear and the dot.
 */
#include "ui/window/BackgroundTasksIndicator.h"

#include "platform/Symbols.h"
#include "platform/SystemColors.h"
#include "platform/TextStyles.h"
#include "player/PlayerViewModel.h"
#include "ui/kit/FocusCue.h"
#include "ui/kit/PointingHand.h"
#include "ui/kit/Popover.h"
#include "ui/window/BackgroundTasksPopover.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal dotSize = 6;
// The dot's centre is this far from the widget centre along each axis.
constexpr qreal dotOffset = 8; // right of and above the gear's centre

// The gear is as large as a line of the toggle row's caption text; the widget leaves room for the dot.
qreal gearSide()
{
    // Rounded up so the gear's square covers the whole line height.
    return std::ceil(QFontMetricsF(TextStyles::font(TextStyle::Caption)).height());
}

} // namespace

BackgroundTasksIndicator::BackgroundTasksIndicator(PlayerViewModel *vm, QWidget *parent)
    : QAbstractButton(parent), m_vm(vm)
{
    setObjectName(QStringLiteral("backgroundTasks"));
    setToolTip(QStringLiteral("Background tasks"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    PointingHand::apply(this);
    // Only a repaint is connected: gearColor and showsDot read the flag anew on each paint, so
    // nothing is cached here. qOverload selects the argument-free update slot.
    connect(vm->library(), &LibraryStore::genreEnrichRunningChanged, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::clicked, this, &BackgroundTasksIndicator::togglePopover);
}

QColor BackgroundTasksIndicator::gearColor() const
{
    return SystemColors::color(
        m_vm->library()->genreEnrichRunning() ? SystemColor::Orange : SystemColor::Primary, palette());
}

bool BackgroundTasksIndicator::showsDot() const
{
    return m_vm->library()->genreEnrichRunning();
}

QSize BackgroundTasksIndicator::sizeHint() const
{
    // Room for the dot, which lies partly outside the gear's own square.
    const int side = int(std::ceil(std::max(gearSide(), 2 * (dotOffset + dotSize / 2))));
    return QSize(side, side);
}

void BackgroundTasksIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const qreal side = gearSide();
    QColor ink = gearColor();
    // Pressed state is shown by halving the gear's opacity.
    if (isDown())
        ink = SystemColors::withOpacity(ink, 0.5);
    Symbols::paint(painter, QRectF(centre - QPointF(side / 2, side / 2), QSizeF(side, side)),
                   QStringLiteral("gearshape.2"), ink);
    if (showsDot()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(SystemColors::color(SystemColor::Orange, palette()));
        // The dot sits up and to the right because the y offset is negative; drawEllipse takes its
        // centre and the two radii.
        painter.drawEllipse(centre + QPointF(dotOffset, -dotOffset), dotSize / 2, dotSize / 2);
    }
    // The focus cue is painted last so it lies over the gear and the dot.
    FocusCue::paint(painter, this);
}

void BackgroundTasksIndicator::togglePopover()
{
    // The lambda builds the popover content from the same view model, rather than passing a widget
    // that is already built.
    m_popover.toggle(this, [this] { return new BackgroundTasksPopover(m_vm); });
}
