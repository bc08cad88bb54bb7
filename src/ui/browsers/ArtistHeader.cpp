/*
 * Lays out the head of an artist page: the portrait beside a column holding the name and four
 * wrapping rows, for the meta chips, the tags, the figures and the links. The constructor creates
 * each row with a FlowLayout and then calls setModel with an empty model. setModel can be called
 * again whenever look-ups arrive. Each fill step gets its row back from emptied() and rebuilds it
 * from the model. The chips, tags and figures rows are shown only when the model gives them
 * content, while the links row is never hidden. The free helpers make the single pieces: plain
 * labels, symbol-and-text pairs and link buttons.
 */
#include "ui/browsers/ArtistHeader.h"

#include "platform/WebLink.h"
#include "ui/kit/BareLayouts.h"
#include "ui/kit/ChipLabel.h"
#include "ui/kit/FlowLayout.h"
#include "ui/kit/OneLineLabel.h"
#include "ui/kit/PlainButton.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/kit/TextLabel.h"

#include <QHBoxLayout>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Empties a row for new content. A row wraps where the header is too narrow for all of its items.
FlowLayout *emptied(QWidget *row, int spacing)
{
    // This relies on newRow having installed a FlowLayout on every row; a row with any other
    // layout would give null here.
    auto *layout = qobject_cast<FlowLayout *>(row->layout());
    layout->clear();
    layout->setSpacing(spacing);
    return layout;
}

TextLabel *plainLabel(const QString &text, TextStyle style, SystemColor color, QWidget *parent)
{
    auto *label = new TextLabel(text, style, {}, color, parent);
    // Plain text makes a text containing markup characters show literally instead of being read as
    // rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A symbol and a text side by side, 3 px apart.
QWidget *symbolAndText(const QString &symbol, TextStyle symbolStyle, const QString &text, TextStyle textStyle,
                       SystemColor color, QWidget *parent)
{
    auto *chip = new QWidget(parent);
    auto *row = bareRow(chip, 3);
    auto *icon = new SymbolLabel(symbol, symbolStyle, chip);
    icon->setColor(color);
    row->addWidget(icon);
    row->addWidget(new OneLineLabel(text, textStyle, {}, color, chip));
    return chip;
}

QWidget *linkButton(const ArtistHeaderModel::Link &link, QWidget *parent)
{
    auto *button = new PlainButton(parent);
    // The object name makes each button findable by its text, e.g. "link:Wikipedia".
    button->setObjectName(QStringLiteral("link:") + link.text);
    button->labelRow()->setSpacing(3);
    auto *icon = new SymbolLabel(link.icon, TextStyle::Caption2, button);
    icon->setColor(SystemColor::Blue);
    button->addLabelWidget(icon);
    button->addLabelWidget(plainLabel(link.text, TextStyle::Caption2, SystemColor::Blue, button));
    button->setToolTip(link.url);
    // The address is copied into the click handler, so the handler does not depend on the model it
    // came from.
    const QString url = link.url;
    // The button is the connection's context, so the connection ends when the button is deleted on
    // the next fillLinks.
    QObject::connect(button, &QAbstractButton::clicked, button,
                     [url] { WebLink::open(QUrl(url, QUrl::StrictMode)); });
    return button;
}

QWidget *newRow(QWidget *parent, const QString &name)
{
    auto *row = new QWidget(parent);
    row->setObjectName(name);
    // Created with the row as parent, the FlowLayout installs itself as the row's layout;
    // emptied() depends on finding it there.
    new FlowLayout(0, row);
    return row;
}

} // namespace

ArtistHeader::ArtistHeader(const QString &name, const ArtistPortrait::Look &look, QWidget *parent)
    : QWidget(parent), m_portrait(new ArtistPortrait(look, this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(16);
    row->addWidget(m_portrait, 0, Qt::AlignTop);

    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    auto *title = new TextLabel(name, TextStyle::LargeTitle, TextStyles::Bold, SystemColor::Primary, this);
    title->setObjectName(QStringLiteral("artistName"));
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    column->addWidget(title);
    m_chips = newRow(this, QStringLiteral("metaChips"));
    m_tags = newRow(this, QStringLiteral("tagChips"));
    m_figures = newRow(this, QStringLiteral("figures"));
    m_links = newRow(this, QStringLiteral("links"));
    column->addWidget(m_chips);
    column->addSpacing(2);
    column->addWidget(m_tags);
    column->addSpacing(2);
    column->addWidget(m_figures);
    column->addSpacing(4);
    column->addWidget(m_links);
    column->addStretch(1);
    row->addLayout(column, 1);
    // Starting from an empty model hides the chips, tags and figures rows until a real model
    // arrives; the links row starts with no buttons.
    setModel({});
}

void ArtistHeader::setPicture(const QImage &picture)
{
    m_portrait->setPicture(picture);
}

void ArtistHeader::setModel(const ArtistHeaderModel &model)
{
    fillChips(model);
    fillTags(model);
    fillFigures(model);
    fillLinks(model);
}

void ArtistHeader::fillChips(const ArtistHeaderModel &model)
{
    FlowLayout *row = emptied(m_chips, 8);
    for (const ArtistHeaderModel::Chip &chip : model.metaChips)
        row->addWidget(symbolAndText(chip.icon, TextStyle::Caption2, chip.text, TextStyle::Caption,
                                     SystemColor::Secondary, m_chips));
    // An empty row is hidden, so the column's spacing closes up around it instead of leaving a
    // blank line.
    m_chips->setVisible(!model.metaChips.isEmpty());
}

void ArtistHeader::fillTags(const ArtistHeaderModel &model)
{
    FlowLayout *row = emptied(m_tags, 4);
    ChipLabel::Look look;
    look.font = TextStyles::font(TextStyle::Caption2);
    look.color = SystemColor::Secondary;
    look.fillOpacity = 0;
    look.horizontalPadding = 6;
    look.verticalPadding = 2;
    look.cornerRadius = 3;
    look.strokeWidth = 1;
    for (const QString &tag : model.tags) {
        auto *chip = new ChipLabel(tag, look, m_tags);
        // Tag names become object names, e.g. "tag:rock", one per chip.
        chip->setObjectName(QStringLiteral("tag:") + tag);
        row->addWidget(chip);
    }
    m_tags->setVisible(!model.tags.isEmpty());
}

void ArtistHeader::fillFigures(const ArtistHeaderModel &model)
{
    FlowLayout *row = emptied(m_figures, 12);
    // Each figure shows only when the model holds its text. For example, "1.2M listeners" with
    // empty plays gives a single item, and the row is still shown.
    if (!model.listeners.isEmpty())
        row->addWidget(symbolAndText(QStringLiteral("headphones"), TextStyle::Caption, model.listeners,
                                     TextStyle::Caption, SystemColor::Tertiary, m_figures));
    if (!model.plays.isEmpty())
        row->addWidget(symbolAndText(QStringLiteral("play.fill"), TextStyle::Caption, model.plays,
                                     TextStyle::Caption, SystemColor::Tertiary, m_figures));
    m_figures->setVisible(!model.listeners.isEmpty() || !model.plays.isEmpty());
}

void ArtistHeader::fillLinks(const ArtistHeaderModel &model)
{
    FlowLayout *row = emptied(m_links, 12);
    // With no links the row is simply left empty, since this step never calls setVisible.
    for (const ArtistHeaderModel::Link &link : model.links)
        row->addWidget(linkButton(link, m_links));
}
