/*
 * Builds one track row as a horizontal layout of child widgets and keeps it fitted to its width by
 * hiding optional parts on each resize. Static helpers find the track's other copies in the
 * library and rank them for the versions popover. The versions and DR comparison popovers are
 * built only when a badge is clicked, through PopoverToggle factories that read the row's current
 * Inputs. The setters change m_inputs and refresh only the affected parts. A left press followed
 * by a left release inside the row counts as a tap.
 */
#include "ui/tracks/TrackRow.h"

#include "core/Text.h"
#include "platform/SystemColors.h"
#include "platform/TextStyles.h"
#include "ui/editions/EditionViews.h"
#include "ui/kit/BareLayouts.h"
#include "ui/kit/DRBadge.h"
#include "ui/kit/OneLineLabel.h"
#include "ui/kit/PlainButton.h"
#include "ui/kit/Popover.h"
#include "ui/kit/QueueRequests.h"
#include "ui/kit/SymbolButton.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/kit/TextLabel.h"
#include "ui/tracks/ShownDR.h"
#include "ui/tracks/TrackListColumns.h"
#include "ui/tracks/VersionsPopover.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Pixel sizes of the row. The spacing is also the width each optional part adds beyond its own
// size hint (optionalWidth).
constexpr int rowSpacing = 8;
constexpr int horizontalPadding = 12;
constexpr int verticalPadding = 6;
constexpr int playWidth = 20;
constexpr int numberWidth = 24;
constexpr int durationWidth = 44;
constexpr int starCount = 5;
constexpr qreal starPoints = 9;

// Two folded artists name the same performer when they are equal, one contains the other ("Artist" in
// "Artist feat. Guest"), or either is unknown.
bool artistsMatch(const QString &a, const QString &b)
{
    // The callers fold both names first. The test is symmetric, so a pair matches whichever order
    // its names are passed in.
    return a.isEmpty() || b.isEmpty() || a.contains(b) || b.contains(a);
}

bool hasDuration(const Track &track)
{
    // NaN, infinite, zero or negative durations give no duration label, so the row has no duration
    // column.
    return std::isfinite(track.duration) && track.duration > 0;
}

QColor accent(const QWidget *widget)
{
    // The palette's highlight colour marks the current track: its play symbol and the faint fill
    // in paintEvent.
    return widget->palette().color(QPalette::Highlight);
}

} // namespace

// --- finding and ranking versions ---

QList<TrackRow::TrackVersion> TrackRow::findOtherVersions(const Track &track, const QList<Album> &allAlbums,
                                                          const TrackVersions::TitleIndex *index)
{
    // Candidates are compared by this title key, never by their raw titles, on both lookup paths.
    const QString key = Text::trackTitleKey(track.title);
    const QString artistKey = Text::foldKey(track.artist);
    QList<TrackVersion> found;
    const auto consider = [&](const Album &album, const Track &candidate) {
        // The row's own file is skipped, so the result never holds the track itself, only other
        // files.
        if (candidate.file == track.file || !artistsMatch(artistKey, Text::foldKey(candidate.artist)))
            return;
        found.append(TrackVersion{candidate.file, candidate, album, album.format()});
    };
    // The index is used only when it reports that it indexes these very albums. Its places are
    // then read as positions into allAlbums and its tracks. Otherwise every track of every album
    // has its key computed and compared.
    if (index && index->indexes(allAlbums)) {
        for (const TrackVersions::TrackPlace &place : index->placesOf(key))
            consider(allAlbums.at(place.album), allAlbums.at(place.album).tracks.at(place.track));
    } else {
        for (const Album &album : allAlbums) {
            for (const Track &candidate : album.tracks) {
                if (Text::trackTitleKey(candidate.title) == key)
                    consider(album, candidate);
            }
        }
    }

    // Sorted by format, then album title, in code-point order of the canonical forms.
    struct Keyed {
        QString format;
        QString title;
        qsizetype position;
    };
    // The canonical forms are computed once per version, and each carries its position in found so
    // the sort moves only keys.
    std::vector<Keyed> keys;
    keys.reserve(size_t(found.size()));
    for (qsizetype i = 0; i < found.size(); ++i)
        keys.push_back({Text::nfc(found[i].format), Text::nfc(found[i].album.title), i});
    // stable_sort keeps found order among equals: two versions with format "FLAC" and album title
    // "Live" stay in the order they were found.
    std::stable_sort(keys.begin(), keys.end(), [](const Keyed &a, const Keyed &b) {
        if (a.format != b.format)
            return Text::codePointLess(a.format, b.format);
        return Text::codePointLess(a.title, b.title);
    });
    // The result is rebuilt from the sorted positions.
    QList<TrackVersion> sorted;
    sorted.reserve(found.size());
    for (const Keyed &keyed : keys)
        sorted.append(found[keyed.position]);
    return sorted;
}

QList<AudioQualityScore::RankedVersion> TrackRow::rankedVersions(const Track &track,
                                                                 const QList<TrackVersion> &versions,
                                                                 const QList<Album> &allAlbums)
{
    // The track's own album is the first album listed whose tracks hold the track's file.
    std::optional<Album> own;
    for (const Album &album : allAlbums) {
        const bool holds = std::any_of(album.tracks.cbegin(), album.tracks.cend(),
                                       [&](const Track &t) { return t.file == track.file; });
        if (holds) {
            own = album;
            break;
        }
    }
    if (!own) {
        // The placeholder has only the track's album title and artist, so scoring sees nothing
        // else of that album.
        own = Album{};
        own->title = track.album;
        own->artist = track.artist;
    }
    QList<AudioQualityScore::Version> pairs;
    pairs.reserve(versions.size() + 1);
    // The track goes in first, ahead of its versions.
    pairs.append({track, *own});
    for (const TrackVersion &version : versions)
        pairs.append({version.track, version.album});
    return AudioQualityScore::rankVersions(pairs);
}

QString TrackRow::numberText(const Track &track, int index)
{
    // With an empty tag and index 4 the text is "5". The widening to qint64 keeps index + 1 from
    // overflowing at the int limit.
    return track.trackNumber.isEmpty() ? QString::number(qint64(index) + 1) : track.trackNumber.text();
}

int TrackRow::ratingForStar(qint64 rating, int star)
{
    // With rating 3, star 3 asks for 0 (clears the rating) and star 4 asks for 4. The row's stars
    // change only when setRating is called afterwards.
    return rating == star ? 0 : star;
}

// --- the row ---

TrackRow::TrackRow(Inputs inputs, QWidget *parent) : QWidget(parent), m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("trackRow"));
    build();
}

TrackRow::~TrackRow()
{
    // The popovers are windows of their own; they go with the row.
    m_versions.close();
    m_drComparison.close();
}

int TrackRow::optionalWidth(const QWidget *part)
{
    // The width a part takes in the row: its size hint plus the spacing before it.
    return part->sizeHint().width() + rowSpacing;
}

QSize TrackRow::minimumSizeHint() const
{
    // Starts from the layout's minimum, which already leaves out hidden parts, and subtracts the
    // shown optional parts. The result is the width the row needs with every optional part hidden.
    QSize least = QWidget::minimumSizeHint();
    for (const QWidget *part : m_optional) {
        if (!part->isHidden())
            least.rwidth() -= optionalWidth(part);
    }
    return least;
}

void TrackRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitOptionalParts();
}

void TrackRow::fitOptionalParts()
{
    // The width with every part shown and the title at the width the track list keeps for it; the least
    // needed part goes first while that is too wide.
    const QWidget *title = m_title->parentWidget();
    // This adds the title's shortfall from TrackListColumns::minTitleWidth, then adds the hidden
    // parts back to get the width with everything shown. Example: row width 500, needed 560, stars
    // 110 wide: the stars do not fit, needed drops to 450, and the enqueue button then fits and
    // stays shown.
    int needed = QWidget::minimumSizeHint().width() +
                 std::max(0, TrackListColumns::minTitleWidth - title->minimumSizeHint().width());
    for (const QWidget *part : std::as_const(m_optional)) {
        if (part->isHidden())
            needed += optionalWidth(part);
    }
    for (QWidget *part : std::as_const(m_optional)) {
        const bool fits = needed <= width();
        if (!fits)
            needed -= optionalWidth(part);
        // Visibility is set only when it differs from the part's present state.
        if (part->isHidden() == fits)
            part->setVisible(fits);
    }
}

void TrackRow::build()
{
    const Track &track = m_inputs.track;
    // The margins and spacing here are the ones optionalWidth and fitOptionalParts count on.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(horizontalPadding, verticalPadding, horizontalPadding, verticalPadding);
    row->setSpacing(rowSpacing);
    // The row's least width leaves out the optional parts (minimumSizeHint), so the layout must not pin it
    // to the width with all of them.
    row->setSizeConstraint(QLayout::SetNoConstraint);

    m_play = new SymbolButton(QString(), TextStyle::Caption, this);
    m_play->setObjectName(QStringLiteral("play"));
    m_play->setFixedWidth(playWidth);
    // The file is read from m_inputs when the button is clicked, not when it is built.
    connect(m_play, &QAbstractButton::clicked, this,
            [this] { QueueRequests::playFile(this, m_inputs.track.file); });
    row->addWidget(m_play);

    auto *number = new TextLabel(numberText(track, m_inputs.index), TextStyle::Caption,
                                 TextStyles::Monospaced, SystemColor::Tertiary, this);
    number->setObjectName(QStringLiteral("number"));
    number->setFixedWidth(numberWidth);
    number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(number);

    // The title column alone has a stretch factor, so any width beyond the fixed parts goes to it.
    row->addWidget(buildTitleColumn(), 1);

    if (m_inputs.versionCount >= 1)
        row->addWidget(buildVersionsBadge());

    if (m_inputs.canEnqueue) {
        auto *enqueue = new SymbolButton(QStringLiteral("plus.circle"), TextStyle::Caption, this);
        enqueue->setObjectName(QStringLiteral("enqueue"));
        enqueue->setColor(SystemColor::Gray);
        enqueue->setToolTip(QStringLiteral("Add to queue"));
        connect(enqueue, &QAbstractButton::clicked, this,
                [this] { QueueRequests::enqueueFile(this, m_inputs.track.file); });
        row->addWidget(enqueue);
        // Prepending puts the enqueue button after the stars, which are prepended later, so the
        // stars are left out first.
        m_optional.prepend(enqueue);
    }

    // The DR slot sits between the enqueue button and the stars and is never among the optional
    // parts.
    buildDRBadge(row);

    auto *stars = new QWidget(this);
    stars->setObjectName(QStringLiteral("stars"));
    auto *starRow = bareRow(stars, 1);
    for (int n = 1; n <= starCount; ++n) {
        auto *star = new SymbolButton(QStringLiteral("star"), TextStyle::Caption, stars);
        star->setObjectName(QStringLiteral("star%1").arg(n));
        star->setPointSize(starPoints);
        // Each star asks through onSetRating, computed from the rating held at click time, and
        // does nothing when no callback is given.
        connect(star, &QAbstractButton::clicked, this, [this, n] {
            if (m_inputs.onSetRating)
                m_inputs.onSetRating(ratingForStar(m_inputs.track.rating, n));
        });
        starRow->addWidget(star);
        m_stars.append(star);
    }
    row->addWidget(stars);
    m_optional.prepend(stars);

    // Without a valid duration no label is added, so that column is absent, not blank.
    if (hasDuration(track)) {
        auto *duration = new TextLabel(Text::durationText(track.duration), TextStyle::Caption,
                                       TextStyles::Monospaced, SystemColor::Tertiary, this);
        duration->setObjectName(QStringLiteral("duration"));
        duration->setFixedWidth(durationWidth);
        duration->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(duration);
    }

    // Sets the initial play symbol, title weight and star fill from the inputs.
    updatePlaySymbol();
    updateStars();
}

QWidget *TrackRow::buildTitleColumn()
{
    const Track &track = m_inputs.track;
    auto *column = new QWidget(this);
    auto *lines = bareColumn(column, 1);
    m_title = new OneLineLabel(track.title, TextStyle::Body, {}, SystemColor::Primary, column);
    m_title->setObjectName(QStringLiteral("title"));
    lines->addWidget(m_title);
    // The artist line needs a non-empty artist that differs exactly from the album artist.
    // Otherwise the column holds the title alone.
    if (!track.artist.isEmpty() && track.artist != m_inputs.albumArtist) {
        auto *artist = new OneLineLabel(track.artist, TextStyle::Caption, {}, SystemColor::Secondary, column);
        artist->setObjectName(QStringLiteral("artist"));
        lines->addWidget(artist);
    }
    return column;
}

QWidget *TrackRow::buildVersionsBadge()
{
    auto *badge = new PlainButton(this);
    badge->setObjectName(QStringLiteral("versionsBadge"));
    badge->labelRow()->setSpacing(2);
    badge->setPadding(5, 2);
    badge->setBackground(SystemColors::withOpacity(SystemColors::color(SystemColor::Blue, palette()), 0.12),
                         4);
    badge->setToolTip(QStringLiteral("Other versions of this track"));
    auto *symbol = new SymbolLabel(QStringLiteral("doc.on.doc"), TextStyle::Caption2, badge);
    symbol->setColor(SystemColor::Blue);
    badge->addLabelWidget(symbol);
    auto *count = new TextLabel(QString::number(m_inputs.versionCount), TextStyle::Caption2, TextStyles::Bold,
                                SystemColor::Blue, badge);
    count->setObjectName(QStringLiteral("versionCount"));
    badge->addLabelWidget(count);
    connect(badge, &QAbstractButton::clicked, this, &TrackRow::toggleVersions);
    m_versionsBadge = badge;
    return badge;
}

void TrackRow::buildDRBadge(QHBoxLayout *row)
{
    m_drSlot = new QWidget(this);
    m_drSlot->setObjectName(QStringLiteral("drSlot"));
    bareRow(m_drSlot);
    row->addWidget(m_drSlot);
    updateDRBadge();
}

void TrackRow::updateDRBadge()
{
    QLayout *slot = m_drSlot->layout();
    // Every earlier widget in the slot is deleted first, whether a plain badge or a button holding
    // one, so a DR change never leaves two badges.
    while (QLayoutItem *item = slot->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_drBadge = nullptr;
    const std::optional<qint64> dr = m_inputs.track.dr;
    // A DR that ShownDR does not show hides the whole slot and leaves m_drBadge null.
    m_drSlot->setVisible(ShownDR::isShown(dr));
    if (!ShownDR::isShown(dr))
        return;
    m_drBadge = new DRBadge(ShownDR::value(dr));
    m_drBadge->setObjectName(QStringLiteral("drBadge"));
    // Without a comparison maker the badge sits plainly in the slot. With one, it becomes the
    // label of a button that toggles the comparison popover.
    if (!EditionViews::drComparisonMaker()) {
        m_drBadge->setParent(m_drSlot);
        slot->addWidget(m_drBadge);
        return;
    }
    auto *button = new PlainButton(m_drSlot);
    button->setObjectName(QStringLiteral("drButton"));
    button->setToolTip(QStringLiteral("Compare DR with other editions on Loudness War DB"));
    button->addLabelWidget(m_drBadge);
    connect(button, &QAbstractButton::clicked, this, &TrackRow::toggleDRComparison);
    slot->addWidget(button);
}

void TrackRow::updatePlaySymbol()
{
    const bool current = m_inputs.isCurrentTrack;
    m_play->setSymbol(current ? QStringLiteral("speaker.wave.2.fill") : QStringLiteral("play.circle"));
    if (current)
        m_play->setColor(accent(this));
    else
        m_play->setColor(SystemColor::Gray);
    // The current track's title is bold; other titles use the plain body style.
    m_title->setTextStyle(TextStyle::Body, current ? TextStyles::Bold : TextStyles::FontOptions());
}

void TrackRow::updateStars()
{
    for (int n = 1; n <= m_stars.size(); ++n) {
        SymbolButton *star = m_stars[n - 1];
        // Stars up to the rating are filled: rating 0 fills none, and any rating of 5 or more
        // fills all five.
        const bool filled = m_inputs.track.rating >= n;
        star->setSymbol(filled ? QStringLiteral("star.fill") : QStringLiteral("star"));
        if (filled)
            star->setColor(SystemColor::Orange);
        else
            star->setColor(SystemColors::withOpacity(SystemColors::color(SystemColor::Gray, palette()), 0.4));
    }
}

// --- what changes while the row is shown ---

void TrackRow::setCurrentTrack(bool current)
{
    // An unchanged state returns early, with no repaint.
    if (m_inputs.isCurrentTrack == current)
        return;
    m_inputs.isCurrentTrack = current;
    updatePlaySymbol();
    // update() is needed because paintEvent draws the current track's background fill.
    update();
}

void TrackRow::setPreferredFiles(const QSet<QString> &files)
{
    // The stored set is used by the next popover built. An open popover is told directly.
    m_inputs.preferredFiles = files;
    if (VersionsPopover *versions = m_versions.content())
        versions->setPreferredFiles(files);
}

void TrackRow::setRating(qint64 rating)
{
    if (m_inputs.track.rating == rating)
        return;
    // Only the stars follow the new rating; the rest of the row stays as it is.
    m_inputs.track.rating = rating;
    updateStars();
}

void TrackRow::setDr(std::optional<qint64> dr)
{
    if (m_inputs.track.dr == dr)
        return;
    m_inputs.track.dr = dr;
    // An open comparison shows the old DR, so it is closed before the badge is rebuilt.
    m_drComparison.close();
    updateDRBadge();
}

void TrackRow::setAllAlbums(const QList<Album> &albums)
{
    // An open versions popover keeps its entries, and with them what the user points at; it ranks the
    // library's values anew when it opens again.
    m_inputs.allAlbums = albums;
}

// --- popovers ---

VersionsPopover *TrackRow::versionsPopover() const
{
    return m_versions.content();
}

void TrackRow::toggleVersions()
{
    // The factory runs only when the popover opens, so each opening reads the inputs as they are
    // then.
    m_versions.toggle(m_versionsBadge, [this] { return makeVersions(); });
}

VersionsPopover *TrackRow::makeVersions()
{
    const Inputs &in = m_inputs;
    // May be null; findOtherVersions then walks the library.
    const TrackVersions::TitleIndex *index = in.titleIndex.get();
    const QList<TrackVersion> versions = findOtherVersions(in.track, in.allAlbums, index);
    // The popover is a window of its own, outside the row's parents: the row asks for it.
    const auto playFile = [self = QPointer<TrackRow>(this)](const QString &file) {
        if (self)
            QueueRequests::playFile(self, file);
    };
    // The third action stays empty unless an album callback was given, so album titles open
    // nothing without it.
    VersionEntry::Actions actions{playFile, in.onSetPreferred, {}};
    if (in.onSelectAlbum) {
        // The popover closes first; the album is opened after.
        actions.onSelectAlbum = [self = QPointer<TrackRow>(this),
                                 select = in.onSelectAlbum](const Album &album) {
            if (self)
                self->m_versions.close();
            // The callback was copied into the lambda, so the album still opens after the row is
            // gone.
            select(album);
        };
    }
    // The versions are ranked with the library held now, which setAllAlbums may have replaced
    // since the row was built.
    return new VersionsPopover(rankedVersions(in.track, versions, in.allAlbums), in.track.file,
                               in.preferredFiles, actions);
}

void TrackRow::toggleDRComparison()
{
    m_drComparison.toggle(m_drSlot, [this] { return makeDRComparison(); });
}

QWidget *TrackRow::makeDRComparison() const
{
    const EditionViews::DRComparisonMaker &maker = EditionViews::drComparisonMaker();
    const Track &track = m_inputs.track;
    // Returns null when the maker is absent or the DR is not shown, so no popover is built.
    if (!maker || !ShownDR::isShown(track.dr))
        return nullptr;
    // A track without its own artist is compared under its album artist.
    const QString artist = track.artist.isEmpty() ? track.albumArtist : track.artist;
    return maker(artist, track.album, ShownDR::value(track.dr));
}

// --- the row as one button ---

void TrackRow::paintEvent(QPaintEvent *)
{
    // Only the current track's row paints anything of its own; the other rows draw no background.
    if (!m_inputs.isCurrentTrack)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), SystemColors::withOpacity(accent(this), 0.08));
}

void TrackRow::mousePressEvent(QMouseEvent *event)
{
    // Presses of other buttons go on to the base class and never start a tap.
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    event->accept();
}

void TrackRow::mouseReleaseEvent(QMouseEvent *event)
{
    // A tap needs a left press on this row and a left release inside it. A press dragged outside
    // and released there is not a tap.
    const bool click =
        m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    // Reset on every release, so a later release without a new press is never taken as a tap.
    m_pressed = false;
    if (!click) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    if (m_inputs.onTap)
        m_inputs.onTap();
}
