/*
 * Builds the row for one edition on the comparison page. It has a header line (play button, title,
 * BEST/CURRENT capsules, points), a DR line (format, DR value and bar, track count, duration), an
 * optional grid of release details, and the folder path. The DR shown and the release details are
 * computed once in the constructor's initialiser list from m_inputs. Every builder and helper
 * reads those stored values, so the row never changes after it is made; a new DR or release means
 * a new row. Plays leave through QueueRequests, label clicks through the inputs' onSelectLabel,
 * and paintEvent fills the background with tint().
 */
#include "ui/editions/EditionRow.h"

#include "platform/SystemColors.h"
#include "platform/TextStyles.h"
#include "ui/kit/BareLayouts.h"
#include "ui/kit/ClickableText.h"
#include "ui/kit/DRBar.h"
#include "ui/kit/DisplayRules.h"
#include "ui/kit/FormatBadge.h"
#include "ui/kit/MarkerCapsule.h"
#include "ui/kit/OneLineLabel.h"
#include "ui/kit/QueueRequests.h"
#include "ui/kit/SymbolButton.h"
#include "ui/kit/TextLabel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Margins around the row's whole column.
constexpr int horizontalPadding = 16;
constexpr int verticalPadding = 8;
// Left margin given by indented() to every line below the header, so those lines start to the
// right of the play button.
constexpr int contentIndent = 36;
// Fixed width of the detail captions; with right alignment, the values in the second grid column
// all start at the same x.
constexpr int captionWidth = 80;

// A Caption2 label with the given colour, carrying an object name so it can be found by name among
// the row's children.
TextLabel *smallText(const QString &text, SystemColor color, const char *name, QWidget *parent)
{
    auto *label = new TextLabel(text, TextStyle::Caption2, {}, color, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

} // namespace

EditionRow::EditionRow(Inputs inputs, QWidget *parent)
    : QWidget(parent), m_inputs(std::move(inputs)),
      m_shownDR(EditionComparison::displayedDR(m_inputs.edition.album, m_inputs.computedDR)),
      m_details(EditionComparison::buildReleaseDetails(m_inputs.edition.album, m_inputs.mb, m_inputs.dg))
{
    setObjectName(QStringLiteral("editionRow"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(horizontalPadding, verticalPadding, horizontalPadding, verticalPadding);
    column->setSpacing(4);
    column->addWidget(buildHeaderLine());
    column->addWidget(indented(buildDRLine()));
    // The details grid is left out when there are no details, so no empty block takes space.
    if (!m_details.isEmpty())
        column->addWidget(indented(buildDetailsGrid()));
    column->addWidget(indented(buildFolderLine()));
}

bool EditionRow::isBest() const
{
    return m_inputs.edition.album.id == m_inputs.bestId;
}

bool EditionRow::isCurrent() const
{
    return m_inputs.edition.album.id == m_inputs.pageAlbumId;
}

QStringList EditionRow::markers() const
{
    QStringList shown;
    // BEST needs two or more editions, so a lone edition is not marked best. CURRENT does not
    // depend on the count, so one row can carry both.
    if (isBest() && m_inputs.editionCount >= 2)
        shown << QStringLiteral("BEST");
    if (isCurrent())
        shown << QStringLiteral("CURRENT");
    return shown;
}

QString EditionRow::pointsText() const
{
    return pointsText(m_inputs.edition.score.total);
}

// Example: a total of 87 gives "87pts".
QString EditionRow::pointsText(int total)
{
    return QString::number(total) + QStringLiteral("pts");
}

QString EditionRow::drText() const
{
    // A missing DR, or one below 1, is taken as not yet known and shows the placeholder; only 1 or
    // more goes through DisplayRules.
    if (!m_shownDR || *m_shownDR < 1)
        return QStringLiteral("DR \u2026");
    return DisplayRules::drBadgeText(*m_shownDR);
}

QColor EditionRow::tint() const
{
    // Best (with more than one edition) wins over a warning score. An invalid QColor means no
    // tint, which paintEvent takes as nothing to paint.
    if (isBest() && m_inputs.editionCount > 1)
        return SystemColors::withOpacity(SystemColors::color(SystemColor::Green, palette()), 0.05);
    if (m_inputs.edition.score.badge == AudioQualityScore::Badge::warning)
        return SystemColors::withOpacity(SystemColors::color(SystemColor::Red, palette()), 0.03);
    return {};
}

QWidget *EditionRow::indented(QWidget *content)
{
    // Wraps content in a box with the left indent, reparenting content into that box.
    auto *box = new QWidget(this);
    QHBoxLayout *row = bareRow(box, 0);
    row->setContentsMargins(contentIndent, 0, 0, 0);
    content->setParent(box);
    row->addWidget(content);
    return box;
}

QWidget *EditionRow::buildHeaderLine()
{
    auto *line = new QWidget(this);
    QHBoxLayout *row = bareRow(line, 6);
    const Album &edition = m_inputs.edition.album;

    auto *play = new SymbolButton(QStringLiteral("play.circle.fill"), TextStyle::Title3, line);
    play->setObjectName(QStringLiteral("playEdition"));
    play->setToolTip(QStringLiteral("Play"));
    play->setColor(palette().color(QPalette::Highlight));
    // Without tracks there is nothing to play.
    play->setEnabled(!edition.tracks.isEmpty());
    connect(play, &QAbstractButton::clicked, this,
            [this, file = edition.tracks.isEmpty() ? QString() : edition.tracks.first().file.text()] {
                if (!file.isEmpty())
                    QueueRequests::playFile(this, file);
            });
    row->addWidget(play);

    // Bold follows isBest() alone, so a single edition's title is bold even though it gets no BEST
    // capsule.
    const TextStyles::FontOptions weight = isBest() ? TextStyles::Bold : TextStyles::FontOptions();
    auto *title = new OneLineLabel(edition.title, TextStyle::Callout, weight, SystemColor::Primary, line);
    title->setObjectName(QStringLiteral("editionTitle"));
    row->addWidget(title);
    for (const QString &marker : markers()) {
        const bool best = marker == QLatin1String("BEST");
        // The object name is the lower-cased marker, "best" or "current".
        auto *capsule = new MarkerCapsule(marker, best ? SystemColor::Green : SystemColor::Blue, line);
        capsule->setObjectName(marker.toLower());
        row->addWidget(capsule);
    }
    row->addStretch(1);

    auto *points = smallText(pointsText(), SystemColor::Quaternary, "points", line);
    points->setFont(TextStyles::systemFont(9, TextStyles::Monospaced | TextStyles::Medium));
    row->addWidget(points);
    return line;
}

QWidget *EditionRow::buildDRLine()
{
    auto *line = new QWidget(this);
    QHBoxLayout *row = bareRow(line, 8);
    const Album &edition = m_inputs.edition.album;
    const QString format = edition.format();
    if (!format.isEmpty()) {
        auto *badge = new FormatBadge(format, line);
        badge->setObjectName(QStringLiteral("format"));
        row->addWidget(badge);
    }
    // A known DR gets a bold monospaced value in DisplayRules::drColor plus a bar. Otherwise a
    // plain quaternary label shows the placeholder. Both branches use the object name "dr".
    if (m_shownDR && *m_shownDR >= 1) {
        auto *group = new QWidget(line);
        QHBoxLayout *pair = bareRow(group, 3);
        auto *value = new TextLabel(drText(), TextStyle::Caption2, TextStyles::Bold | TextStyles::Monospaced,
                                    DisplayRules::drColor(*m_shownDR), group);
        value->setObjectName(QStringLiteral("dr"));
        pair->addWidget(value);
        auto *bar = new DRBar(*m_shownDR, group);
        bar->setObjectName(QStringLiteral("drBar"));
        bar->setFixedSize(60, 6);
        pair->addWidget(bar, 0, Qt::AlignVCenter);
        row->addWidget(group);
    } else {
        auto *unknown = new TextLabel(drText(), TextStyle::Caption2, TextStyles::Monospaced,
                                      SystemColor::Quaternary, line);
        unknown->setObjectName(QStringLiteral("dr"));
        row->addWidget(unknown);
    }
    row->addWidget(smallText(QString::number(edition.tracks.size()) + QStringLiteral(" tracks"),
                             SystemColor::Tertiary, "trackCount", line));
    row->addWidget(smallText(edition.formattedDuration(), SystemColor::Tertiary, "duration", line));
    row->addStretch(1);
    return line;
}

QWidget *EditionRow::buildDetailsGrid()
{
    auto *box = new QWidget(this);
    box->setObjectName(QStringLiteral("releaseDetails"));
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(2);
    // Detail i goes on grid row i: caption in column 0, value in column 1.
    for (int i = 0; i < m_details.size(); ++i)
        addDetail(grid, i, m_details.at(i));
    // Only the value column stretches, so the captions keep their fixed width.
    grid->setColumnStretch(1, 1);
    return box;
}

void EditionRow::addDetail(QGridLayout *grid, int row, const EditionComparison::ReleaseDetail &detail)
{
    QWidget *box = grid->parentWidget();
    auto *caption = smallText(detail.label, SystemColor::Tertiary, "detailCaption", box);
    caption->setFixedWidth(captionWidth);
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(caption, row, 0);

    const QString name = QStringLiteral("detail:") + detail.label;
    // Only the "Label" detail becomes clickable, and only when a callback was given. The lambda
    // copies the value and the callback, so a click passes that label text. Every other detail is
    // selectable plain text.
    if (detail.label == QLatin1String("Label") && m_inputs.onSelectLabel) {
        auto *link = new ClickableText(detail.value, TextStyle::Caption2, {}, SystemColor::Secondary, box);
        link->setObjectName(name);
        connect(link, &QAbstractButton::clicked, this,
                [value = detail.value, select = m_inputs.onSelectLabel] { select(value); });
        grid->addWidget(link, row, 1, Qt::AlignLeft);
        return;
    }
    // The empty name given here is replaced at once by "detail:" plus the caption.
    auto *value = smallText(detail.value, SystemColor::Secondary, "", box);
    value->setObjectName(name);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(value, row, 1);
}

QWidget *EditionRow::buildFolderLine()
{
    auto *folder = new OneLineLabel(m_inputs.edition.album.folder, TextStyle::Caption2, {},
                                    SystemColor::Quaternary, this);
    folder->setObjectName(QStringLiteral("folder"));
    folder->setFont(TextStyles::systemFont(9, TextStyles::Monospaced));
    // Eliding on the left keeps the end of the path, the folder's own name, visible when the row
    // is narrow.
    folder->setElideMode(Qt::ElideLeft);
    return folder;
}

void EditionRow::paintEvent(QPaintEvent *)
{
    // Without a tint nothing is painted, and the parent's background shows through.
    const QColor color = tint();
    if (!color.isValid())
        return;
    QPainter painter(this);
    painter.fillRect(rect(), color);
}
