/*
 * Builds one clickable row for another copy of a track: a play button, then a column with the
 * album title, a badge line, an information line and, when the path has one, the folder. The badge
 * and information lines add only the parts that have values and hide themselves when none do, so a
 * missing fact leaves no gap. Together the press and release handlers turn a left click on the row
 * into a call to m_onSelectAlbum.
 */
#include "ui/editions/OtherVersionRow.h"

#include "core/Text.h"
#include "ui/kit/BareLayouts.h"
#include "ui/kit/ChipLabel.h"
#include "ui/kit/DRReadout.h"
#include "ui/kit/DisplayRules.h"
#include "ui/kit/OneLineLabel.h"
#include "ui/kit/PointingHand.h"
#include "ui/kit/QueueRequests.h"
#include "ui/kit/SymbolButton.h"
#include "ui/kit/TextLabel.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int standardPadding = 16;
constexpr int verticalPadding = 8;
constexpr int itemSpacing = 10;
constexpr int lineSpacing = 3;
constexpr int badgeSpacing = 6;

} // namespace

OtherVersionRow::OtherVersionRow(const OtherVersions::TrackVersion &version,
                                 std::function<void(const Album &)> onSelectAlbum, QWidget *parent)
    : QWidget(parent), m_version(version), m_onSelectAlbum(std::move(onSelectAlbum))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(standardPadding, verticalPadding, standardPadding, verticalPadding);
    row->setSpacing(itemSpacing);

    m_play = new SymbolButton(QStringLiteral("play.circle.fill"), TextStyle::Title3, this);
    m_play->setObjectName(QStringLiteral("playVersion"));
    // The play symbol takes the palette's highlight colour as it stands at construction.
    m_play->setColor(palette().color(QPalette::Highlight));
    m_play->setToolTip(QStringLiteral("Play"));
    m_play->setAccessibleName(m_play->toolTip());
    connect(m_play, &QAbstractButton::clicked, this,
            [this, file = version.track.file] { QueueRequests::playFile(this, file); });
    row->addWidget(m_play, 0, Qt::AlignVCenter);

    auto *lines = bareColumn(lineSpacing);
    auto *title = new OneLineLabel(version.album.title, TextStyle::Callout, {}, SystemColor::Primary, this);
    title->setObjectName(QStringLiteral("albumTitle"));
    // Plain text, so an album title containing markup characters shows as written.
    title->setTextFormat(Qt::PlainText);
    lines->addWidget(title);
    lines->addWidget(buildBadgeRow(), 0, Qt::AlignLeft);
    lines->addWidget(buildInfoRow(), 0, Qt::AlignLeft);
    const QString folder = folderOf(version.track.file);
    if (!folder.isEmpty()) {
        auto *path = new OneLineLabel(folder, TextStyle::Caption2, {}, SystemColor::Quaternary, this);
        path->setObjectName(QStringLiteral("folder"));
        path->setTextFormat(Qt::PlainText);
        path->setFont(TextStyles::systemFont(9, TextStyles::Monospaced));
        // ElideLeft cuts the head of a long path and keeps the folder names nearest the file in
        // view.
        path->setElideMode(Qt::ElideLeft);
        lines->addWidget(path);
    }
    row->addLayout(lines, 1);

    // The pointing hand is set only when a click has an album to open.
    if (m_onSelectAlbum)
        PointingHand::apply(this);
}

QWidget *OtherVersionRow::buildBadgeRow()
{
    auto *line = new QWidget(this);
    line->setObjectName(QStringLiteral("badges"));
    QHBoxLayout *row = bareRow(line, badgeSpacing);
    if (!m_version.format.isEmpty()) {
        const ChipLabel::Look look{
            TextStyles::font(TextStyle::Caption2, TextStyles::Bold | TextStyles::Monospaced),
            DisplayRules::formatColor(m_version.format),
            0.15,
            5,
            1,
            3};
        auto *format = new ChipLabel(m_version.format, look, line);
        format->setObjectName(QStringLiteral("format"));
        row->addWidget(format, 0, Qt::AlignVCenter);
    }
    const Track &track = m_version.track;
    // A missing DR, or one of 0 or less, leaves the readout out.
    if (track.dr && *track.dr > 0) {
        auto *readout = new DRReadout(int(*track.dr), TextStyle::Caption2, 3, line);
        readout->setObjectName(QStringLiteral("dr"));
        row->addWidget(readout, 0, Qt::AlignVCenter);
    }
    // isfinite rejects NaN and infinity, and a duration of 0 or less has no length to show.
    if (std::isfinite(track.duration) && track.duration > 0) {
        auto *duration = TextLabel::plain(Text::durationText(track.duration), TextStyle::Caption2,
                                          TextStyles::Monospaced, SystemColor::Tertiary, line);
        duration->setObjectName(QStringLiteral("duration"));
        row->addWidget(duration, 0, Qt::AlignVCenter);
    }
    // With no badge the empty line is hidden, so the column does not give it a spacing slot.
    line->setVisible(!row->isEmpty());
    return line;
}

QWidget *OtherVersionRow::buildInfoRow()
{
    auto *line = new QWidget(this);
    line->setObjectName(QStringLiteral("information"));
    QHBoxLayout *row = bareRow(line, badgeSpacing);
    const Album &album = m_version.album;
    // Parts in display order; an empty text drops its label, so an album with no label starts the
    // line at the country.
    const struct {
        QString text;
        SystemColor color;
        const char *name;
    } parts[] = {
        {album.label, SystemColor::Secondary, "label"},
        {m_version.track.country, SystemColor::Secondary, "country"},
        {album.date, SystemColor::Tertiary, "date"},
        {originalDateText(album), SystemColor::Quaternary, "originalDate"},
    };
    for (const auto &part : parts) {
        if (part.text.isEmpty())
            continue;
        TextLabel *text = TextLabel::plain(part.text, TextStyle::Caption2, {}, part.color, line);
        text->setObjectName(QLatin1String(part.name));
        row->addWidget(text, 0, Qt::AlignVCenter);
    }
    line->setVisible(!row->isEmpty());
    return line;
}

QString OtherVersionRow::folderOf(const QString &file)
{
    const qsizetype slash = file.lastIndexOf(QLatin1Char('/'));
    // Only '/' counts as a separator: "a/b/c.flac" gives "a/b", and "c.flac" gives an empty
    // string.
    return slash < 0 ? QString() : file.left(slash);
}

QString OtherVersionRow::originalDateText(const Album &album)
{
    // Empty also when both dates are "1999"; a date of "2009" with an original date of "1999"
    // gives "(orig. 1999)".
    if (album.originalDate.isEmpty() || album.originalDate == album.date)
        return {};
    return QStringLiteral("(orig. ") + album.originalDate + QLatin1Char(')');
}

// Only a left press is accepted, so a press from any other button goes on to the parent.
void OtherVersionRow::mousePressEvent(QMouseEvent *event)
{
    // Taken so that the release comes here too.
    event->setAccepted(event->button() == Qt::LeftButton);
}

void OtherVersionRow::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    // The release counts as a click only when it ends inside the row, so moving off the row before
    // letting go selects nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onSelectAlbum)
        m_onSelectAlbum(m_version.album);
}
