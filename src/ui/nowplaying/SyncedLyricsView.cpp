/*
 * Shows time-synced lyrics as a scrolling column of word-wrapped rows, each styled by whether it
 * is past, current or future relative to the current index. setCurrentIndex() records the rows
 * whose marking changes in m_changing and runs m_progress from 0 to 1 through the marking
 * animation, while a property animation drives the scroll bar to centre the new current row.
 * rowHeight(), shown() and paintEvent() blend each changing row between its old and new look by
 * m_progress. Both animations end in settle(), which clears the transition state only once neither
 * is running. Row heights are cached per marking and text width, and wrapped text per row and
 * font; clearMeasurements() discards both when lines, font or style change.
 */
#include "ui/nowplaying/SyncedLyricsView.h"

#include "platform/TextStyles.h"

#include <QEasingCurve>
#include <QEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QVariantAnimation>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Word wrap is the only text flag; measurement combines it with the look's alignment.
constexpr int kTextFlags = Qt::TextWordWrap;

// The ease-in-out timing curve of the desktop's animations: a cubic Bézier through (0.42, 0) and (0.58, 1).
QEasingCurve easeInOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // The segment ends at (1, 1), the end point the curve requires.
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

qreal mix(qreal from, qreal to, qreal t)
{
    return from + (to - from) * t;
}

QColor mix(const QColor &from, const QColor &to, qreal t)
{
    // Every channel, alpha included, is interpolated linearly in floating-point RGB.
    return QColor::fromRgbF(float(mix(from.redF(), to.redF(), t)), float(mix(from.greenF(), to.greenF(), t)),
                            float(mix(from.blueF(), to.blueF(), t)),
                            float(mix(from.alphaF(), to.alphaF(), t)));
}

QFont mix(const QFont &from, const QFont &to, qreal t)
{
    // At the ends the source fonts are returned unchanged, so a settled row uses exactly its
    // look's font.
    if (t <= 0)
        return from;
    if (t >= 1)
        return to;
    // Everything except size and weight, family included, is taken from the target font.
    QFont font = to;
    // Fonts given in points report a pixel size of -1, so their effective size is taken from
    // QFontInfo.
    const qreal fromSize = from.pixelSize() > 0 ? from.pixelSize() : QFontInfo(from).pixelSize();
    const qreal toSize = to.pixelSize() > 0 ? to.pixelSize() : QFontInfo(to).pixelSize();
    // Example: from 13 px to 20 px at t = 0.5 gives 16.5, which rounds to 17. Sizes never drop
    // below 1.
    font.setPixelSize(std::max(1, int(std::lround(mix(fromSize, toSize, t)))));
    // Faces come in weights of whole hundreds. A weight between them shows the same face but is another
    // font to Qt, with an engine and glyphs of its own: every frame of every change would make one and
    // draw its glyphs anew. In whole hundreds, a change passes through a few fonts, made once.
    const long weight = std::lround(mix(from.weight(), to.weight(), t) / 100) * 100;
    font.setWeight(QFont::Weight(std::clamp(weight, 100L, 900L)));
    return font;
}

int markingSlot(LyricsSync::LineMarking marking)
{
    // This indexes the three-entry height cache, so every marking must convert to 0, 1 or 2.
    return int(marking);
}

} // namespace

QColor SyncedLyricsView::RowLook::colorIn(const QPalette &palette) const
{
    // A system colour role is resolved against the given palette on every call, so palette changes
    // take effect without rebuilding the look.
    if (const auto *role = std::get_if<SystemColor>(&color))
        return SystemColors::color(*role, palette);
    return std::get<QColor>(color);
}

const SyncedLyricsView::RowLook &SyncedLyricsView::Look::of(LineMarking marking) const
{
    switch (marking) {
    case LineMarking::Current:
        return current;
    case LineMarking::Past:
        return past;
    case LineMarking::Future:
        break;
    }
    // Future, and any value outside the three cases, uses the future look.
    return future;
}

SyncedLyricsView::Look SyncedLyricsView::panelLook()
{
    Look look;
    // The current row is larger, bold and has a 6 px vertical margin. The other fields keep Look's
    // defaults.
    look.current = {TextStyles::font(TextStyle::Title3, TextStyles::Bold), SystemColor::Primary, 6};
    look.past = {TextStyles::font(TextStyle::Body), SystemColor::Tertiary, 2};
    look.future = {TextStyles::font(TextStyle::Body), SystemColor::Secondary, 2};
    return look;
}

SyncedLyricsView::Look SyncedLyricsView::fullScreenLook()
{
    Look look;
    look.current = {TextStyles::font(TextStyle::Title, TextStyles::Bold), QColor(Qt::white), 0};
    look.past = {TextStyles::font(TextStyle::Title3), QColor(255, 255, 255, 64), 0};
    look.future = {TextStyles::font(TextStyle::Title3), QColor(255, 255, 255, 128), 0};
    look.spacing = 8;
    look.topMargin = 0;
    look.bottomMargin = 0;
    look.sideMargin = 40;
    look.alignment = Qt::AlignHCenter;
    look.showsScrollBar = false;
    // Padding to the centre lets the first and last rows be scrolled to the middle of the
    // viewport.
    look.padsToCentre = true;
    return look;
}

SyncedLyricsView::SyncedLyricsView(Look look, QWidget *parent)
    : QAbstractScrollArea(parent), m_look(std::move(look)), m_markingAnimation(new QVariantAnimation(this)),
      m_scrollAnimation(new QPropertyAnimation(verticalScrollBar(), "value", this))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(m_look.showsScrollBar ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(20);

    m_markingAnimation->setDuration(animationMillis);
    m_markingAnimation->setEasingCurve(easeInOut());
    m_markingAnimation->setStartValue(0.0);
    m_markingAnimation->setEndValue(1.0);
    connect(m_markingAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        // Every frame changes row heights as well as looks, so the scroll range is recomputed
        // before the repaint.
        m_progress = value.toReal();
        updateScrollRange();
        viewport()->update();
    });
    // Both animations end in settle(), which returns early while the other one still runs.
    connect(m_markingAnimation, &QAbstractAnimation::finished, this, &SyncedLyricsView::settle);

    m_scrollAnimation->setDuration(animationMillis);
    m_scrollAnimation->setEasingCurve(easeInOut());
    connect(m_scrollAnimation, &QAbstractAnimation::finished, this, &SyncedLyricsView::settle);
}

void SyncedLyricsView::setLines(const QList<SyncedLine> &lines, std::optional<int> current)
{
    // Both animations stop and the transition state resets before the rows are replaced, so no
    // running animation refers to rows from the old lines.
    m_markingAnimation->stop();
    m_scrollAnimation->stop();
    m_changing.clear();
    m_progress = 1;
    m_scrollTarget.reset();
    m_lines = lines;
    m_current = current;
    // This must follow the assignment of m_lines, because the caches are sized by m_lines.size().
    clearMeasurements();
    updateScrollRange();
    // New lines open at the top without scrolling to the current row.
    verticalScrollBar()->setValue(0);
    viewport()->update();
}

void SyncedLyricsView::setCurrentIndex(std::optional<int> current)
{
    // Setting the same index again starts no animation and leaves a running scroll alone.
    if (current == m_current)
        return;
    const std::optional<int> previous = m_current;
    // A change that comes while the last one still runs starts from where that one ends.
    m_markingAnimation->stop();
    // Rows from an interrupted change snap to their final looks before the new change records its
    // own rows.
    m_changing.clear();
    m_progress = 1;
    m_current = current;
    if (m_look.animatesMarking) {
        // Only the previous and the new current row are animated. Each stores the marking it had
        // under the previous index, so shown() can blend from it. Absent or out-of-range indexes
        // are skipped.
        for (const std::optional<int> &row : {previous, current}) {
            if (row && *row >= 0 && *row < m_lines.size())
                m_changing.insert(*row, LyricsSync::marking(*row, previous));
        }
    }
    // With no animated rows (animation turned off, or both indexes out of range), progress stays
    // at 1 and the new looks appear at once.
    if (!m_changing.isEmpty()) {
        m_progress = 0;
        m_markingAnimation->start();
    }
    updateScrollRange();
    // Only an index inside the lines scrolls; clearing the current index leaves the scroll
    // position where it is.
    if (current && *current >= 0 && *current < m_lines.size())
        startScrollTo(*current);
    viewport()->update();
}

bool SyncedLyricsView::isAnimating() const
{
    return m_markingAnimation->state() == QAbstractAnimation::Running ||
           m_scrollAnimation->state() == QAbstractAnimation::Running;
}

// Rows and their looks

LyricsSync::LineMarking SyncedLyricsView::markingOf(int position) const
{
    return LyricsSync::marking(position, m_current);
}

std::optional<LyricsSync::LineMarking> SyncedLyricsView::previousMarkingOf(int position) const
{
    const auto found = m_changing.constFind(position);
    // Once progress reaches 1, a row reads as its current marking even before settle() has cleared
    // m_changing.
    if (found == m_changing.cend() || m_progress >= 1)
        return std::nullopt;
    return *found;
}

SyncedLyricsView::Shown SyncedLyricsView::shown(int position) const
{
    const RowLook &to = m_look.of(markingOf(position));
    const std::optional<LineMarking> earlier = previousMarkingOf(position);
    if (!earlier)
        return {to.font, to.colorIn(palette()), qreal(to.verticalMargin)};
    const RowLook &from = m_look.of(*earlier);
    return {mix(from.font, to.font, m_progress),
            mix(from.colorIn(palette()), to.colorIn(palette()), m_progress),
            mix(from.verticalMargin, to.verticalMargin, m_progress)};
}

QString SyncedLyricsView::rowText(int position) const
{
    if (position < 0 || position >= m_lines.size())
        return {};
    const QString &text = m_lines[position].text;
    // An empty lyric line shows the look's placeholder text instead.
    return text.isEmpty() ? m_look.emptyLineText : text;
}

QFont SyncedLyricsView::rowFont(int position) const
{
    return shown(position).font;
}

QColor SyncedLyricsView::rowColor(int position) const
{
    return shown(position).color;
}

qreal SyncedLyricsView::rowMargin(int position) const
{
    return shown(position).margin;
}

// Geometry

int SyncedLyricsView::textWidth() const
{
    // Clamped to at least 1, so a viewport narrower than both side margins still yields a valid
    // width for wrapping.
    return std::max(1, viewport()->width() - 2 * m_look.sideMargin);
}

void SyncedLyricsView::clearMeasurements()
{
    // -1 marks a height that has not been measured yet.
    m_heights = QList<std::array<int, 3>>(m_lines.size(), {-1, -1, -1});
    m_measuredWidth = textWidth();
    m_texts.clear();
    m_texts.resize(m_lines.size());
}

const WrappedText &SyncedLyricsView::laidOut(int position, const QFont &font) const
{
    std::optional<WrappedText> &text = m_texts[position];
    // The cached layout is rebuilt when the font or width differs. During a marking change, that
    // happens only as often as the blended font actually changes.
    if (!text || !text->matches(font, textWidth()))
        text.emplace(rowText(position), font, textWidth(), m_look.alignment, viewport());
    return *text;
}

int SyncedLyricsView::measuredHeight(int position, LineMarking marking) const
{
    // A width change drops only the height cache; cached text layouts check the width themselves
    // through matches().
    if (m_measuredWidth != textWidth()) {
        m_heights = QList<std::array<int, 3>>(m_lines.size(), {-1, -1, -1});
        m_measuredWidth = textWidth();
    }
    int &height = m_heights[position][markingSlot(marking)];
    if (height < 0) {
        const RowLook &look = m_look.of(marking);
        // The box is tall enough that only the width limits the wrap.
        const QRect bounds = QFontMetrics(look.font).boundingRect(
            QRect(0, 0, m_measuredWidth, INT_MAX / 2), int(m_look.alignment) | kTextFlags, rowText(position));
        // Example: two 20 px lines in the current panel look with its 6 px margin measure 40 + 2 ×
        // 6 = 52.
        height = bounds.height() + 2 * look.verticalMargin;
    }
    return height;
}

qreal SyncedLyricsView::rowHeight(int position) const
{
    const int to = measuredHeight(position, markingOf(position));
    const std::optional<LineMarking> earlier = previousMarkingOf(position);
    // Example: a row going from 30 px to 50 px at progress 0.25 is 35 px tall.
    return earlier ? mix(measuredHeight(position, *earlier), to, m_progress) : to;
}

qreal SyncedLyricsView::topPadding() const
{
    return m_look.topMargin + (m_look.padsToCentre ? viewport()->height() / 2.0 : 0.0);
}

// Sums every earlier row, so each call costs linear time; paintEvent therefore accumulates tops
// itself instead of calling this.
qreal SyncedLyricsView::rowTop(int position) const
{
    qreal top = topPadding();
    for (int row = 0; row < position; ++row)
        top += rowHeight(row) + m_look.spacing;
    return top;
}

qreal SyncedLyricsView::contentHeight() const
{
    if (m_lines.isEmpty())
        return 0;
    // The same half-viewport padding as at the top lets the last row reach the centre.
    const qreal bottom = m_look.bottomMargin + (m_look.padsToCentre ? viewport()->height() / 2.0 : 0.0);
    return rowTop(int(m_lines.size()) - 1) + rowHeight(int(m_lines.size()) - 1) + bottom;
}

QRect SyncedLyricsView::rowRect(int position) const
{
    if (position < 0 || position >= m_lines.size())
        return {};
    // The rect is in viewport coordinates: the document top minus the current scroll value.
    const int top = int(std::lround(rowTop(position))) - verticalScrollBar()->value();
    return QRect(m_look.sideMargin, top, textWidth(), int(std::lround(rowHeight(position))));
}

void SyncedLyricsView::updateScrollRange()
{
    const int viewportHeight = viewport()->height();
    // Example: content 1000.4 px tall rounds up to 1001; in a 400 px viewport the maximum is 601.
    const int maximum = std::max(0, int(std::ceil(contentHeight())) - viewportHeight);
    verticalScrollBar()->setPageStep(viewportHeight);
    // While a scroll runs, the range keeps room for where it ends, however the rows' heights move meanwhile.
    verticalScrollBar()->setRange(0, std::max(maximum, m_scrollTarget.value_or(0)));
}

// Scrolling

void SyncedLyricsView::startScrollTo(int position)
{
    // Where the row's centre sits once every row has its new look.
    const qreal progress = m_progress;
    // Progress is set to 1 for a moment so the target is computed from the final heights, then
    // restored so the running marking animation continues unchanged.
    m_progress = 1;
    const qreal centre = rowTop(position) + rowHeight(position) / 2;
    const int maximum = std::max(0, int(std::ceil(contentHeight())) - viewport()->height());
    m_progress = progress;
    // Example: a row centred at 700 in a 400 px viewport gives 700 - 200 = 500, clamped to
    // 0..maximum.
    const int target = std::clamp(int(std::lround(centre - viewport()->height() / 2.0)), 0, maximum);
    m_scrollAnimation->stop();
    // The target is stored before the range is updated, so the range already allows the
    // animation's end value.
    m_scrollTarget = target;
    updateScrollRange();
    // Starting from the current value lets a scroll that interrupts another continue from where it
    // is, without a jump.
    m_scrollAnimation->setStartValue(verticalScrollBar()->value());
    m_scrollAnimation->setEndValue(target);
    m_scrollAnimation->start();
}

void SyncedLyricsView::settle()
{
    // Only the second animation to finish does the cleanup.
    if (isAnimating())
        return;
    m_changing.clear();
    m_progress = 1;
    const std::optional<int> target = m_scrollTarget;
    m_scrollTarget.reset();
    updateScrollRange();
    // The final position is set after the range has been recomputed from the settled heights; the
    // scroll bar clamps it if the range has shrunk.
    if (target)
        verticalScrollBar()->setValue(*target);
    viewport()->update();
}

// Events

void SyncedLyricsView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::TextAntialiasing);
    const qreal scroll = verticalScrollBar()->value();
    const qreal bottom = scroll + viewport()->height();
    qreal top = topPadding();
    // The loop stops at the first row below the viewport; rows above it only add their heights.
    for (int position = 0; position < m_lines.size() && top < bottom; ++position) {
        const qreal height = rowHeight(position);
        if (top + height >= scroll) {
            const Shown look = shown(position);
            const QRectF area(m_look.sideMargin, top - scroll + look.margin, textWidth(),
                              height - 2 * look.margin);
            painter.setPen(look.color);
            laidOut(position, look.font).paint(painter, area);
        }
        top += height + m_look.spacing;
    }
}

void SyncedLyricsView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
}

void SyncedLyricsView::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    // These changes can alter fonts or wrapping, so both caches are dropped.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange ||
        event->type() == QEvent::LayoutDirectionChange)
        clearMeasurements();
    // Colours are resolved at paint time, so a palette change needs only a repaint.
    if (event->type() == QEvent::PaletteChange)
        viewport()->update();
}

void SyncedLyricsView::scrollContentsBy(int, int)
{
    // paintEvent reads the scroll bar's value directly, so a repaint is all a scroll needs.
    viewport()->update();
}
