/*
 * Builds the signal-path popover's content as one vertical column, which setContent() empties and
 * refills whenever new player values arrive. The constructor fixes the width and margins once and
 * then calls setContent(), so the first build and every later update take the same path. Each
 * stage comes from signalNode(), which pairs a painted StageSymbol circle with a title and a
 * detail label; connector() supplies the thin bar placed between two stages. The detail texts come
 * from SignalPath's description helpers. This code only decides which stages and badges appear, in
 * what order and in what colour.
 */
#include "ui/nowplaying/SignalPathPopover.h"

#include "core/MPDConf.h"
#include "platform/Symbols.h"
#include "platform/TextStyles.h"
#include "ui/kit/BareLayouts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using SystemColors::withOpacity;

namespace {

// The popover's fixed width. With kPadding on both sides, stage rows get 280 - 2 × 16 = 248 px.
constexpr int kWidth = 280;
constexpr int kPadding = 16;
// Side of a stage circle. connector() indents its 2 px bar by 13 px, so the bar spans x 13 to 15,
// centred on the circle's middle at 14.
constexpr int kNodeSide = 28;

// The outlined circle of a stage with its symbol.
class StageSymbol : public QWidget {
public:
    StageSymbol(const QString &icon, SystemColor color, QWidget *parent = nullptr)
        : QWidget(parent), m_icon(icon), m_color(color)
    {
        // A fixed size keeps every stage circle the same and lets the row layout centre it
        // vertically.
        setFixedSize(kNodeSide, kNodeSide);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor colour = SystemColors::color(m_color, palette());
        // The outline is drawn at half opacity; the symbol inside gets the full colour.
        painter.setPen(QPen(withOpacity(colour, 0.5), 1.5));
        painter.setBrush(Qt::NoBrush);
        // Inset by half the 1.5 px pen width, so the stroke lies wholly inside the widget and is
        // not clipped at the edges.
        painter.drawEllipse(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75));
        const qreal symbol = 12;
        // The 12 px symbol is centred: on the 28 px widget its box starts at (8, 8).
        Symbols::paint(painter, QRectF((width() - symbol) / 2, (height() - symbol) / 2, symbol, symbol),
                       m_icon, colour);
    }

private:
    QString m_icon;
    SystemColor m_color;
};

// A badge: bold caption text in its colour on a capsule of the colour at 15 % opacity.
class CapsuleBadge : public QLabel {
public:
    CapsuleBadge(const QString &text, SystemColor color, QWidget *parent = nullptr)
        : QLabel(text, parent), m_color(color)
    {
        setFont(TextStyles::font(TextStyle::Caption, TextStyles::Bold));
        // The margins become the capsule's inner padding around the text, because the capsule
        // fills the whole label rect.
        setContentsMargins(8, 2, 8, 2);
        QPalette p = palette();
        // The text colour is resolved once, from the palette the label has at construction.
        p.setColor(QPalette::WindowText, SystemColors::color(color, p));
        setPalette(p);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(SystemColors::color(m_color, palette()), 0.15));
        // A radius of half the height turns both ends into full semicircles.
        const qreal radius = height() / 2.0;
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
        // This painter is ended before QLabel::paintEvent opens its own painter on the same
        // widget, so the text is drawn over the finished capsule.
        painter.end();
        QLabel::paintEvent(event);
    }

private:
    SystemColor m_color;
};

// Without a colour, the label keeps the text colour it inherits from its palette.
QLabel *textLabel(const QString &text, const QFont &font, std::optional<SystemColor> color = std::nullopt)
{
    auto *label = new QLabel(text);
    label->setFont(font);
    if (color) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, SystemColors::color(*color, p));
        label->setPalette(p);
    }
    return label;
}

// Takes items from the front until takeAt returns null. Nested layouts, such as the header row,
// are emptied recursively before their item is deleted, so their widgets are freed as well.
void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        // Spacer and layout items have no widget, so this deletes a null pointer, which does
        // nothing.
        delete item->widget();
        if (item->layout())
            clearLayout(item->layout());
        delete item;
    }
}

} // namespace

SignalPathPopover::SignalPathPopover(const SignalPathState &state, bool bitperfect,
                                     const QList<MPDOutput> &configuredOutputs, QWidget *parent)
    : QWidget(parent), m_column(new QVBoxLayout(this))
{
    // With the width fixed, a rebuild can change only the height, which adjustSize() in
    // setContent() picks up.
    setFixedWidth(kWidth);
    m_column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    // Zero spacing means the gaps between stages come only from the connectors and the explicit 12
    // px below the header.
    m_column->setSpacing(0);
    setContent(state, bitperfect, configuredOutputs);
}

QWidget *SignalPathPopover::signalNode(const QString &icon, const QString &title, const QString &detail,
                                       SystemColor color)
{
    auto *node = new QWidget;
    // The title/detail column gets stretch 1, so it takes all the width beside the circle and the
    // detail can wrap within it.
    auto *row = bareRow(node, 10);
    // AlignVCenter keeps the circle centred against title and detail even when the detail wraps
    // onto several lines.
    row->addWidget(new StageSymbol(icon, color), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(textLabel(title, TextStyles::font(TextStyle::Callout, TextStyles::Medium)));
    QLabel *detailLabel = textLabel(detail, TextStyles::font(TextStyle::Caption), SystemColor::Secondary);
    detailLabel->setWordWrap(true);
    texts->addWidget(detailLabel);
    row->addLayout(texts, 1);
    return node;
}

QWidget *SignalPathPopover::connector()
{
    auto *bar = new QWidget;
    bar->setFixedSize(2, 16);
    // Auto-fill paints the widget's Window colour, which is all the bar consists of.
    bar->setAutoFillBackground(true);
    QPalette p = bar->palette();
    p.setColor(QPalette::Window, withOpacity(SystemColors::color(SystemColor::Cyan, p), 0.3));
    bar->setPalette(p);
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(13, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    // The trailing stretch holds the bar at its 13 px indent instead of letting the layout place
    // it elsewhere in the row.
    layout->addStretch(1);
    return row;
}

void SignalPathPopover::setContent(const SignalPathState &state, bool bitperfect,
                                   const QList<MPDOutput> &configuredOutputs)
{
    // Old stage widgets are deleted immediately, so nothing from the previous state lingers while
    // the new content is built.
    clearLayout(m_column);
    auto *header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(textLabel(QStringLiteral("Signal path"), TextStyles::font(TextStyle::Headline)));
    header->addStretch(1);
    // The badges come after the stretch, so they sit at the right of the title. When both apply,
    // Rate Matched comes before Bitperfect.
    if (state.sampleRateMatched)
        header->addWidget(new CapsuleBadge(QStringLiteral("Rate Matched"), SystemColor::Green));
    if (bitperfect)
        header->addWidget(new CapsuleBadge(QStringLiteral("Bitperfect"), SystemColor::Cyan));
    m_column->addLayout(header);
    m_column->addSpacing(12);

    m_column->addWidget(signalNode(QStringLiteral("doc.richtext"), QStringLiteral("Origin"),
                                   SignalPath::sourceDescription(state.audioFormat), SystemColor::Cyan));
    m_column->addWidget(connector());
    m_column->addWidget(signalNode(QStringLiteral("server.rack"), QStringLiteral("MPD"),
                                   SignalPath::mpdDescription(state.bitrate, bitperfect), SystemColor::Cyan));
    // The rate-match stage and its connector are added only while a match is active. Otherwise MPD
    // connects straight to the output stage.
    if (state.sampleRateMatched) {
        m_column->addWidget(connector());
        m_column->addWidget(
            signalNode(QStringLiteral("arrow.triangle.2.circlepath"),
                       QStringLiteral("Rate Match → ") +
                           SignalPath::matchedRateLabel(state.audioFormat, state.matchedSampleRate),
                       state.matchedDeviceName, SystemColor::Green));
    }
    m_column->addWidget(connector());
    // The output stage shows the first enabled output. With none enabled, a gray placeholder keeps
    // the column's shape.
    if (const std::optional<MPDClient::AudioOutput> output =
            SignalPath::firstEnabledOutput(state.audioOutputs)) {
        m_column->addWidget(signalNode(QStringLiteral("hifispeaker"), output->name,
                                       SignalPath::outputDescription(*output, configuredOutputs),
                                       SystemColor::Cyan));
    } else {
        m_column->addWidget(signalNode(QStringLiteral("hifispeaker"), QStringLiteral("Output"),
                                       QStringLiteral("No active output"), SystemColor::Gray));
    }
    // Widgets added to a shown layout appear only at the next event-loop turn; show them now so the
    // new size holds at once.
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        child->show();
    // Activating the layout computes the new geometry now, so adjustSize() can resize the popover
    // to the height of the rebuilt content.
    m_column->activate();
    adjustSize();
}
