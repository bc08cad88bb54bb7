/*
 * Builds the information sections under an artist header. setModel throws away every direct child
 * widget and rebuilds from the model. For each part with content, block() adds a titled section to
 * m_column, the content is put under the title, and addSource appends the source line. The
 * sections always come in the order Biography, Members, Similar artists, and a model with none of
 * them leaves the widget empty.
 */
#include "ui/browsers/ArtistInfoSections.h"

#include "ui/kit/BareLayouts.h"
#include "ui/kit/OneLineLabel.h"
#include "ui/kit/TextLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

TextLabel *plainText(const QString &text, TextStyle style, SystemColor color, QWidget *parent,
                     bool wrap = false)
{
    auto *label = new TextLabel(text, style, {}, color, parent);
    label->setTextFormat(Qt::PlainText);
    // Wrapping is off unless asked for; only the long texts (the biography and the similar
    // artists) turn it on.
    label->setWordWrap(wrap);
    return label;
}

void addSource(QWidget *block, const QString &source)
{
    auto *label =
        plainText(QStringLiteral("Source: ") + source, TextStyle::Caption2, SystemColor::Quaternary, block);
    // The label's font is copied, made italic and set back, since a label's font cannot be changed
    // in place.
    QFont font = label->font();
    font.setItalic(true);
    label->setFont(font);
    label->setObjectName(QStringLiteral("source"));
    // This needs a section that already has a layout; block() gives each one through bareColumn.
    block->layout()->addWidget(label);
}

QWidget *memberRow(const MBArtistInfo::Member &member, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = bareRow(row, 4);
    // A long name or list of roles ends in "…" (the whole text in its tooltip) before the period.
    auto *name = new OneLineLabel(member.name, TextStyle::Caption, {}, SystemColor::Secondary, row);
    layout->addWidget(name);
    if (!member.role.isEmpty()) {
        auto *role = new OneLineLabel(QStringLiteral("(") + member.role + QStringLiteral(")"),
                                      TextStyle::Caption, {}, SystemColor::Tertiary, row);
        role->setObjectName(QStringLiteral("memberRole"));
        // With a role, the role and the trailing stretch share the spare width, so the name keeps
        // its natural size.
        layout->addWidget(role, 1);
    }
    layout->addStretch(1);
    // The period comes after the stretch, so it sits at the right end of the row; it is left out
    // when empty.
    if (!member.period.isEmpty())
        layout->addWidget(plainText(member.period, TextStyle::Caption2, SystemColor::Tertiary, row));
    return row;
}

} // namespace

ArtistInfoSections::ArtistInfoSections(QWidget *parent) : QWidget(parent), m_column(new QVBoxLayout(this))
{
    // There is no top or bottom margin; only the sides are inset, matching the header's 16 px.
    m_column->setContentsMargins(16, 0, 16, 0);
    m_column->setSpacing(12);
}

QWidget *ArtistInfoSections::block(const QString &name, const QString &title)
{
    auto *section = new QWidget(this);
    section->setObjectName(name);
    // bareColumn gives the section its layout, which setModel and addSource then reach through
    // section->layout().
    auto *layout = bareColumn(section, 4);
    auto *heading =
        new TextLabel(title, TextStyle::Caption, TextStyles::Bold, SystemColor::Secondary, section);
    heading->setTextFormat(Qt::PlainText);
    layout->addWidget(heading);
    m_column->addWidget(section);
    return section;
}

void ArtistInfoSections::setModel(const ArtistHeaderModel &model)
{
    // Deleting a child widget also takes it out of m_column, so repeated calls do not pile up
    // sections.
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        delete child;
    if (model.biography) {
        QWidget *section = block(QStringLiteral("biography"), QStringLiteral("Biography"));
        auto *text =
            plainText(model.biography->text, TextStyle::Caption, SystemColor::Secondary, section, true);
        text->setObjectName(QStringLiteral("biographyText"));
        section->layout()->addWidget(text);
        addSource(section, model.biography->source);
    }
    if (!model.members.isEmpty()) {
        QWidget *section = block(QStringLiteral("members"), QStringLiteral("Members"));
        // Rows are told apart by their position, so two members of the same name both show.
        for (qsizetype i = 0; i < model.members.size(); ++i) {
            QWidget *row = memberRow(model.members[i], section);
            // The names run "member:0", "member:1" and so on, in the model's order.
            row->setObjectName(QStringLiteral("member:%1").arg(i));
            section->layout()->addWidget(row);
        }
        addSource(section, QStringLiteral("MusicBrainz"));
    }
    if (!model.similarArtists.isEmpty()) {
        QWidget *section = block(QStringLiteral("similar"), QStringLiteral("Similar artists"));
        // For example, ["A", "B"] becomes "A · B".
        auto *text = plainText(model.similarArtists.join(QStringLiteral(" \u00b7 ")), TextStyle::Caption,
                               SystemColor::Secondary, section, true);
        text->setObjectName(QStringLiteral("similarText"));
        section->layout()->addWidget(text);
        addSource(section, QStringLiteral("Last.fm"));
    }
}
