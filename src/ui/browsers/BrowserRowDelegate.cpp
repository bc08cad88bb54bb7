/*
 * Draws a browser row in fixed geometry: the leading frame vertically centred at the left, the
 * chevron at the right level with the frame's centre, and the name over the details in the space
 * between. A one-pixel separator is drawn on the row's last line. Every row gets the same height
 * from sizeHint, which depends only on the fonts and the leading side. Symbols are rendered
 * through a cache keyed by name, side, colour and pixel ratio, which serves both the chevron and
 * SymbolRowDelegate's leading glyph.
 */
#include "ui/browsers/BrowserRowDelegate.h"

#include "platform/Symbols.h"
#include "platform/TextStyles.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace {

constexpr int kPadH = 16;
constexpr int kPadV = 8;
constexpr int kSpacing = 12;
constexpr int kLineGap = 2;
constexpr int kDetailGap = 6;

} // namespace

BrowserRowDelegate::BrowserRowDelegate(int leadingSide, QObject *parent)
    : QStyledItemDelegate(parent), m_leadingSide(leadingSide)
{
}

QPixmap BrowserRowDelegate::symbol(const QString &name, int side, const QColor &color, qreal ratio) const
{
    // All four inputs are joined with '|' into one key, so a change in any of them renders a new
    // pixmap. Entries are never removed.
    const QString key = name + QLatin1Char('|') + QString::number(side) + QLatin1Char('|') +
                        QString::number(color.rgba()) + QLatin1Char('|') + QString::number(ratio);
    auto found = m_symbols.constFind(key);
    if (found != m_symbols.constEnd())
        return *found;
    // The image is rendered at device size and tagged with the ratio. For example, side 17 at
    // ratio 2 renders 34 px and draws at 17 logical px.
    const int pixels = int(std::ceil(side * ratio));
    QPixmap pixmap = QPixmap::fromImage(Symbols::image(name, QSize(pixels, pixels), color));
    pixmap.setDevicePixelRatio(ratio);
    m_symbols.insert(key, pixmap);
    return pixmap;
}

QSize BrowserRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    const int text = QFontMetrics(TextStyles::font(TextStyle::Callout, TextStyles::Medium)).height() +
                     kLineGap + QFontMetrics(TextStyles::font(TextStyle::Caption)).height();
    // The height is 2 x 8 of padding, plus the larger of the leading side and the two text lines
    // with their 2 px gap, plus 1 for the separator. With a leading side of 40 and text of 36 that
    // gives 16 + 40 + 1 = 57. The width of 200 is only a hint.
    return {200, 2 * kPadV + std::max(m_leadingSide, text) + 1};
}

void BrowserRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    const Row row = rowAt(index.row());
    const QRect rect = option.rect;
    const QPalette &palette = option.palette;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    // The content height leaves out the padding and the separator line, and both the leading frame
    // and the text block are centred in it.
    const int contentHeight = rect.height() - 1 - 2 * kPadV;
    const QRect leading(rect.left() + kPadH, rect.top() + kPadV + (contentHeight - m_leadingSide) / 2,
                        m_leadingSide, m_leadingSide);
    paintLeading(painter, leading, option, index.row());

    const qreal ratio = painter->device()->devicePixelRatioF();
    const QFont captionFont = TextStyles::font(TextStyle::Caption);
    const int chevronSide = QFontMetrics(captionFont).height();
    // A QRect's right() is left + width - 1, hence the + 1, which ends the chevron exactly at the
    // right padding.
    const QRect chevronRect(rect.right() - kPadH - chevronSide + 1, leading.center().y() - chevronSide / 2,
                            chevronSide, chevronSide);
    painter->drawPixmap(chevronRect.topLeft(),
                        symbol(QStringLiteral("chevron.right"), chevronSide,
                               SystemColors::color(SystemColor::Tertiary, palette), ratio));

    const QFont nameFont = TextStyles::font(TextStyle::Callout, TextStyles::Medium);
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics captionMetrics(captionFont);
    const int textLeft = leading.right() + 1 + kSpacing;
    // The name's width is clamped at 0 when a narrow row leaves no room between the leading frame
    // and the chevron.
    const int textWidth = std::max(0, chevronRect.left() - kSpacing - textLeft);
    const int textHeight = nameMetrics.height() + kLineGap + captionMetrics.height();
    const int top = rect.top() + kPadV + (contentHeight - textHeight) / 2;
    painter->setFont(nameFont);
    painter->setPen(SystemColors::color(SystemColor::Primary, palette));
    painter->drawText(QRect(textLeft, top, textWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      nameMetrics.elidedText(row.name, Qt::ElideRight, textWidth));
    painter->setFont(captionFont);
    paintDetails(painter,
                 QRect(textLeft, top + nameMetrics.height() + kLineGap, textWidth, captionMetrics.height()),
                 palette, row.details);

    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(palette.color(QPalette::Mid));
    // The separator sits on rect.bottom(), the pixel that sizeHint added. Antialiasing is off so
    // the line stays one sharp pixel wide.
    painter->drawLine(rect.left() + kSeparatorInset, rect.bottom(), rect.right(), rect.bottom());
    painter->restore();
}

void BrowserRowDelegate::paintDetails(QPainter *painter, const QRect &line, const QPalette &palette,
                                      const QList<Detail> &details) const
{
    const QFontMetrics metrics(painter->font());
    int left = line.left();
    for (const Detail &detail : details) {
        // Each piece gets whatever width remains from its left edge to the line's end and is
        // elided to fit it. Once nothing remains, later pieces are skipped, and each drawn piece
        // moves the next one right by its width plus 6 px.
        const int width = line.right() + 1 - left;
        if (width <= 0)
            break;
        const QString shown = metrics.elidedText(detail.text, Qt::ElideRight, width);
        painter->setPen(SystemColors::color(detail.color, palette));
        painter->drawText(QRect(left, line.top(), width, line.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          shown);
        left += metrics.horizontalAdvance(shown) + kDetailGap;
    }
}

SymbolRowDelegate::SymbolRowDelegate(const QString &symbolName, std::function<Row(int)> rowAt,
                                     QObject *parent)
    : BrowserRowDelegate(kSymbolFrame, parent), m_symbolName(symbolName), m_rowAt(std::move(rowAt))
{
}

void SymbolRowDelegate::paintLeading(QPainter *painter, const QRect &frame,
                                     const QStyleOptionViewItem &option, int) const
{
    // The glyph takes the height of a title 3 line, capped at the 32 px frame, and is centred in
    // the frame.
    const int side = std::min(kSymbolFrame, QFontMetrics(TextStyles::font(TextStyle::Title3)).height());
    const QPixmap glyph =
        symbol(m_symbolName, side, SystemColors::color(SystemColor::Secondary, option.palette),
               painter->device()->devicePixelRatioF());
    painter->drawPixmap(frame.left() + (frame.width() - side) / 2, frame.top() + (frame.height() - side) / 2,
                        glyph);
}
