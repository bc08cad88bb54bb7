/*
 * Builds one row widget for a ranked version of a track. It has a leading play or speaker control,
 * a two-line column (title line over detail line) and an optional set-preferred button. The DR and
 * points texts are computed once in the initializer list through the static helpers and kept for
 * the getters. buildTitleLine creates the three marker capsules, and setPreferred and markers rely
 * on them afterwards. paintEvent fills a rounded tint chosen by tint() from the best flag and the
 * badge, both cached at construction.
 */
#include "ui/tracks/VersionEntry.h"

#include "platform/SystemColors.h"
#include "platform/TextStyles.h"
#include "ui/kit/BareLayouts.h"
#include "ui/kit/ChipLabel.h"
#include "ui/kit/DisplayRules.h"
#include "ui/kit/FormatBadge.h"
#include "ui/kit/MarkerCapsule.h"
#include "ui/kit/PlainButton.h"
#include "ui/kit/SymbolButton.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/kit/TextLabel.h"
#include "ui/tracks/ShownDR.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Gap between the leading control, the text column and the trailing button; the padding also
// rounds the tinted background.
constexpr int entrySpacing = 8;
constexpr int entryPadding = 4;
constexpr qreal cornerRadius = 4;
// Fixed width of the frame around the speaker symbol.
constexpr int ownSymbolWidth = 18;

} // namespace

VersionEntry::VersionEntry(const AudioQualityScore::RankedVersion &version, bool isOwn, bool isPreferred,
                           const Actions &actions, QWidget *parent)
    : QWidget(parent), m_file(version.track.file), m_isBest(version.isBest), m_isOwn(isOwn),
      m_badge(version.score.badge), m_drText(drText(version.track)),
      m_pointsText(pointsText(version.score.total))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(entryPadding, entryPadding, entryPadding, entryPadding);
    row->setSpacing(entrySpacing);
    // The leading control is vertically centred against the two text lines.
    row->addWidget(buildLeading(actions), 0, Qt::AlignVCenter);

    auto *lines = bareColumn(2);
    lines->addWidget(buildTitleLine(version, actions));
    lines->addWidget(buildDetailLine(version));
    row->addLayout(lines);
    // The stretch pushes the set-preferred button to the right edge and leaves the text column at
    // its natural width.
    row->addStretch(1);

    // The button exists only when a callback is given. The lambda captures its own copies of the
    // file and the callback, so a click does not read the entry's members.
    if (actions.onSetPreferred) {
        auto *prefer = new SymbolButton(QStringLiteral("checkmark.circle"), TextStyle::Caption, this);
        prefer->setObjectName(QStringLiteral("setPreferred"));
        prefer->setColor(SystemColor::Secondary);
        prefer->setToolTip(QStringLiteral("Set as preferred version"));
        connect(prefer, &QAbstractButton::clicked, this,
                [file = m_file, set = actions.onSetPreferred] { set(file); });
        row->addWidget(prefer, 0, Qt::AlignVCenter);
    }
    // m_preferred is created inside buildTitleLine during the layout code above, so this call must
    // stay after it or it would dereference a null pointer.
    setPreferred(isPreferred);
}

QWidget *VersionEntry::buildLeading(const Actions &actions)
{
    // The own version gets a non-clickable speaker in a fixed-width frame; every other version
    // gets a play button.
    if (m_isOwn) {
        auto *frame = new QWidget(this);
        frame->setFixedWidth(ownSymbolWidth);
        auto *centred = bareRow(frame);
        auto *speaker = new SymbolLabel(QStringLiteral("speaker.wave.2.fill"), TextStyle::Caption, frame);
        speaker->setObjectName(QStringLiteral("ownVersion"));
        speaker->setColor(palette().color(QPalette::Highlight));
        centred->addWidget(speaker, 0, Qt::AlignCenter);
        return frame;
    }
    auto *play = new SymbolButton(QStringLiteral("play.circle.fill"), TextStyle::Callout, this);
    play->setObjectName(QStringLiteral("playVersion"));
    play->setColor(palette().color(QPalette::Highlight));
    // The play button is always created, unlike the other buttons. An empty onPlayFile is checked
    // only at click time, so the click then does nothing.
    connect(play, &QAbstractButton::clicked, this, [file = m_file, playFile = actions.onPlayFile] {
        if (playFile)
            playFile(file);
    });
    return play;
}

QWidget *VersionEntry::buildTitleLine(const AudioQualityScore::RankedVersion &version, const Actions &actions)
{
    auto *line = new QWidget(this);
    auto *row = bareRow(line, 4);
    // The best version's album title is bold.
    const TextStyles::FontOptions weight = m_isBest ? TextStyles::Bold : TextStyles::FontOptions();
    auto *title = new TextLabel(version.album.title, TextStyle::Callout, weight, SystemColor::Primary);
    title->setObjectName(QStringLiteral("albumTitle"));
    // With onSelectAlbum the title sits inside a PlainButton so the title is clickable and emits
    // the album. Otherwise the label is parented to the line directly.
    if (actions.onSelectAlbum) {
        auto *button = new PlainButton(line);
        button->setObjectName(QStringLiteral("albumButton"));
        button->addLabelWidget(title);
        connect(button, &QAbstractButton::clicked, this,
                [album = version.album, select = actions.onSelectAlbum] { select(album); });
        row->addWidget(button);
    } else {
        title->setParent(line);
        row->addWidget(title);
    }
    // The capsules are created in the order BEST, PREFERRED, CURRENT, which markers() follows.
    // PREFERRED's visibility is left to the constructor's later setPreferred call.
    m_best = new MarkerCapsule(QStringLiteral("BEST"), SystemColor::Green, line);
    m_best->setVisible(m_isBest);
    m_preferred = new MarkerCapsule(QStringLiteral("PREFERRED"), SystemColor::Secondary, line);
    m_current = new MarkerCapsule(QStringLiteral("CURRENT"), SystemColor::Blue, line);
    m_current->setVisible(m_isOwn);
    row->addWidget(m_best);
    row->addWidget(m_preferred);
    row->addWidget(m_current);
    row->addStretch(1);
    return line;
}

QWidget *VersionEntry::buildDetailLine(const AudioQualityScore::RankedVersion &version)
{
    auto *line = new QWidget(this);
    auto *row = bareRow(line, 6);
    // The format chip and the date label are left out when their text is empty, so the row closes
    // up around them.
    const QString format = version.album.format();
    if (!format.isEmpty()) {
        auto *chip = new FormatBadge(format, line);
        chip->setObjectName(QStringLiteral("format"));
        row->addWidget(chip);
    }
    if (!version.album.date.isEmpty()) {
        auto *date = new TextLabel(version.album.date, TextStyle::Caption2, {}, SystemColor::Tertiary, line);
        date->setObjectName(QStringLiteral("date"));
        row->addWidget(date);
    }
    // A shown DR is bold, monospaced and coloured by drColor of its value. An unshown DR reads
    // "DR?" in plain monospaced text in the quaternary colour.
    auto *dr = ShownDR::isShown(version.track.dr)
                   ? new TextLabel(m_drText, TextStyle::Caption2, TextStyles::Bold | TextStyles::Monospaced,
                                   DisplayRules::drColor(ShownDR::value(version.track.dr)), line)
                   : new TextLabel(m_drText, TextStyle::Caption2, TextStyles::Monospaced,
                                   SystemColor::Quaternary, line);
    dr->setObjectName(QStringLiteral("dr"));
    row->addWidget(dr);
    auto *points = new TextLabel(m_pointsText, TextStyle::Caption2, {}, SystemColor::Quaternary, line);
    // Replaces the Caption2 style font with a size-9 medium monospaced system font.
    points->setFont(TextStyles::systemFont(9, TextStyles::Monospaced | TextStyles::Medium));
    points->setObjectName(QStringLiteral("points"));
    row->addWidget(points);
    row->addStretch(1);
    return line;
}

void VersionEntry::setPreferred(bool preferred)
{
    // Only visibility changes, so the title line's layout reflows around the marker.
    m_preferred->setVisible(preferred);
}

QStringList VersionEntry::markers() const
{
    QStringList shown;
    // isHidden is used, not isVisible, so the list reflects each capsule's own state even when the
    // entry itself is not on screen.
    for (const ChipLabel *chip : {m_best, m_preferred, m_current}) {
        if (!chip->isHidden())
            shown << chip->text();
    }
    return shown;
}

QColor VersionEntry::tint() const
{
    // Best wins over a warning badge. A best version with a warning is green at 5% opacity, a
    // non-best warning is red at 3%, and anything else gets an invalid colour.
    if (m_isBest)
        return SystemColors::withOpacity(SystemColors::color(SystemColor::Green, palette()), 0.05);
    if (m_badge == AudioQualityScore::Badge::warning)
        return SystemColors::withOpacity(SystemColors::color(SystemColor::Red, palette()), 0.03);
    return {};
}

QString VersionEntry::drText() const
{
    return m_drText;
}

QString VersionEntry::pointsText() const
{
    return m_pointsText;
}

QString VersionEntry::drText(const Track &track)
{
    // A known DR gets drBadgeText for its value; anything else gets "DR?".
    return ShownDR::isShown(track.dr) ? DisplayRules::drBadgeText(ShownDR::value(track.dr))
                                      : QStringLiteral("DR?");
}

QString VersionEntry::pointsText(int total)
{
    // The total is printed in full with the suffix, e.g. 78 gives "78pts" and -3 gives "-3pts".
    return QString::number(total) + QStringLiteral("pts");
}

void VersionEntry::paintEvent(QPaintEvent *)
{
    const QColor color = tint();
    // An invalid tint skips painting entirely, so untinted entries draw nothing of their own.
    if (!color.isValid())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The fill covers the whole widget, padding included, with corners of radius cornerRadius.
    path.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(path, color);
}
