/*
 * Album information panel: a scroll area whose content column is torn down and rebuilt from the
 * inputs and from what AlbumInfoLoader has found. loadInfo starts a run under a new generation
 * number. The loader then delivers each piece through callbacks; a setter stores the piece in
 * m_found and rebuilds, and the finished callback clears the loading flag. New inputs reset the
 * found values, the expanded flags and the generation, so a delivery from an earlier run is
 * refused by stillWanted. A run starts on each non-spontaneous show, and on new inputs while the
 * panel is visible. The panel's height follows its content up to 420 px, and taller content
 * scrolls.
 */
#include "ui/album/AlbumInfoView.h"

#include "core/AppSettings.h"
#include "core/Text.h"
#include "platform/WebLink.h"
#include "services/EditionMatch.h"
#include "services/Endpoints.h"
#include "services/WebClient.h"
#include "ui/album/CollapsibleSection.h"
#include "ui/kit/BareLayouts.h"
#include "ui/kit/ClickableText.h"
#include "ui/kit/Divider.h"
#include "ui/kit/LineLimitedLabel.h"
#include "ui/kit/LoadingLine.h"
#include "ui/kit/RoundedPanel.h"
#include "ui/kit/TextLabel.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kItemSpacing = 10;
constexpr int kMaxHeight = 420; // taller content scrolls
constexpr int kGridLabelWidth = 120;
constexpr int kRoleWidth = 90;
constexpr int kWikiLines = 6;
constexpr int kNotesLines = 4;
// The separator between joined facts: a middle dot with a space on each side.
const QString kSeparator = QStringLiteral(" \u00b7 ");

using Link = QPair<QString, QString>; // text, address

TextLabel *plainLabel(const QString &text, TextStyle style, SystemColor color, QWidget *parent,
                      TextStyles::FontOptions options = {})
{
    auto *label = new TextLabel(text, style, options, color, parent);
    // Any markup inside texts taken from web replies is shown as written, not rendered.
    label->setTextFormat(Qt::PlainText);
    return label;
}

TextLabel *wrappedLabel(const QString &text, TextStyle style, SystemColor color, QWidget *parent)
{
    TextLabel *label = plainLabel(text, style, color, parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// A widget holding a column with no margins.
QString joinedNonEmpty(const QStringList &parts)
{
    // Empty parts are dropped, so no separator is doubled. For example, {"Label", "", "UK"}
    // becomes "Label · UK".
    QStringList shown;
    for (const QString &part : parts) {
        if (!part.isEmpty())
            shown << part;
    }
    return shown.join(kSeparator);
}

// A link in the link style. Every address comes from a web reply, so only an http or https address with
// a host is opened; anything else does nothing.
QWidget *miniLink(const QString &text, const QString &url, QWidget *parent)
{
    auto *link = new ClickableText(text, TextStyle::Caption2, {}, SystemColor::Blue, parent);
    link->setObjectName(QStringLiteral("link:") + text);
    // The address is captured by value and goes through WebClient::webUrl on each click.
    QObject::connect(link, &QAbstractButton::clicked, link, [url] { WebLink::open(WebClient::webUrl(url)); });
    return link;
}

QWidget *sourceLabel(const QString &service, QWidget *parent)
{
    TextLabel *label = plainLabel(QStringLiteral("Source: ") + service, TextStyle::Caption2,
                                  SystemColor::Quaternary, parent);
    // The "Source: …" line is set in italics.
    QFont font = label->font();
    font.setItalic(true);
    label->setFont(font);
    label->setObjectName(QStringLiteral("source"));
    return label;
}

// Two columns: labels right-aligned in a fixed column, values beside them; rows without a value are
// left out.
QWidget *infoGrid(const QList<QPair<QString, QString>> &rows, QWidget *parent)
{
    auto *grid = new QWidget(parent);
    grid->setObjectName(QStringLiteral("infoGrid"));
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(12);
    layout->setVerticalSpacing(3);
    layout->setColumnStretch(1, 1);
    // The row counter advances only for rows that are shown, so skipped rows leave no gaps in the
    // grid.
    int line = 0;
    for (const auto &[label, value] : rows) {
        if (value.isEmpty())
            continue;
        TextLabel *name = plainLabel(label, TextStyle::Caption, SystemColor::Tertiary, grid);
        name->setFixedWidth(kGridLabelWidth);
        name->setAlignment(Qt::AlignRight | Qt::AlignTop);
        name->setObjectName(QStringLiteral("label:") + label);
        TextLabel *shown = wrappedLabel(value, TextStyle::Caption, SystemColor::Secondary, grid);
        shown->setObjectName(QStringLiteral("value:") + label);
        layout->addWidget(name, line, 0, Qt::AlignTop);
        layout->addWidget(shown, line, 1, Qt::AlignTop);
        ++line;
    }
    return grid;
}

// A badge: up to two lines of facts and a row of links, on a rounded tinted card as wide as the panel.
QWidget *badge(const QStringList &first, const QStringList &second, const QList<Link> &links, QWidget *parent)
{
    auto *card = new RoundedPanel(SystemColor::Quaternary, 0.5, 6, parent);
    QVBoxLayout *column = bareColumn(card, 3);
    column->setContentsMargins(8, 8, 8, 8);
    const QString firstLine = joinedNonEmpty(first);
    if (!firstLine.isEmpty()) {
        TextLabel *label = wrappedLabel(firstLine, TextStyle::Caption, SystemColor::Secondary, card);
        label->setObjectName(QStringLiteral("firstLine"));
        column->addWidget(label);
    }
    const QString secondLine = joinedNonEmpty(second);
    if (!secondLine.isEmpty()) {
        TextLabel *label = wrappedLabel(secondLine, TextStyle::Caption, SystemColor::Tertiary, card);
        label->setObjectName(QStringLiteral("secondLine"));
        column->addWidget(label);
    }
    // The links row is added only when there is at least one link, with a 2 px gap above it.
    if (!links.isEmpty()) {
        auto *row = new QWidget(card);
        row->setObjectName(QStringLiteral("links"));
        QHBoxLayout *layout = bareRow(row, 8);
        for (const auto &[text, url] : links)
            layout->addWidget(miniLink(text, url, row));
        layout->addStretch(1);
        column->addSpacing(2);
        column->addWidget(row);
    }
    return card;
}

QString capitalizedWords(const QString &text)
{
    // Splits on single spaces, so "remix engineer" becomes "Remix Engineer" and "DJ-MIX" becomes
    // "Dj-mix". An empty word from doubled spaces stays empty.
    QStringList words = text.split(QLatin1Char(' '));
    for (QString &word : words)
        word = word.left(1).toUpper() + word.mid(1).toLower();
    return words.join(QLatin1Char(' '));
}

} // namespace

AlbumInfoView::AlbumInfoView(Inputs inputs, QWidget *parent, std::optional<AlbumInfoLoader::LookUps> lookUps)
    : QScrollArea(parent), m_inputs(std::move(inputs)), m_lookUps(std::move(lookUps)),
      m_content(new QWidget(this)), m_column(bareColumn(m_content, kItemSpacing))
{
    setObjectName(QStringLiteral("albumInfoView"));
    setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width and scrolls only vertically.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    m_content->setAutoFillBackground(false);
    setWidget(m_content);
    // The panel grows with its content (up to its bound): a new layout of the content is a new size.
    m_content->installEventFilter(this);
    // Builds the first content from the starting state, before any run has begun.
    rebuild();
}

void AlbumInfoView::setInputs(const Inputs &inputs)
{
    // Equal inputs keep the found values and leave any running run alone.
    if (inputs == m_inputs)
        return;
    m_inputs = inputs;
    m_found = {};
    m_loading = true;
    m_expanded.fill(false);
    ++m_generation; // a run for the earlier inputs writes nothing more
    m_requests.renew();
    rebuild();
    Q_EMIT loadingChanged();
    // A hidden panel waits for its next show to start the run.
    if (isVisible())
        loadInfo();
}

QCoro::Task<> AlbumInfoView::loadInfo()
{
    // The generation is raised again here, so a run that is already going fails its stillWanted
    // check as soon as a new one starts.
    const quint64 generation = ++m_generation;
    m_requests.renew();
    // The QPointer makes stillWanted false once the panel is deleted, so no callback reaches a
    // dead object.
    QPointer<AlbumInfoView> self(this);
    AlbumInfoLoader::Delivery delivery;
    // Each delivery follows a positive check of stillWanted, so the panel is there when it lands.
    delivery.stillWanted = [self, generation] { return self && self->m_generation == generation; };
    delivery.release = [self](const std::optional<MBRelease> &value) { self->setRelease(value); };
    delivery.artistInfo = [self](const std::optional<MBArtistInfo> &value) { self->setArtistInfo(value); };
    delivery.discogs = [self](const std::optional<DiscogsRelease> &value) { self->setDiscogs(value); };
    delivery.albumWiki = [self](const std::optional<WikiSummary> &value) { self->setAlbumWiki(value); };
    delivery.artistWiki = [self](const std::optional<WikiSummary> &value) { self->setArtistWiki(value); };
    delivery.finished = [self] { self->setLoading(false); };
    // Injected look-ups are used when given. Otherwise the standard ones are built from this
    // panel's request origin.
    return AlbumInfoLoader::loadInfo(
        m_inputs, m_found, AppSettings::shared()->musicLibraryPath(), std::move(delivery),
        m_lookUps ? *m_lookUps : AlbumInfoLoader::standardLookUps(m_requests.origin()));
}

void AlbumInfoView::showEvent(QShowEvent *event)
{
    QScrollArea::showEvent(event);
    // A spontaneous show comes from the window system, for example when the window is restored.
    // Only an in-application show starts a new run.
    if (!event->spontaneous())
        loadInfo();
}

bool AlbumInfoView::eventFilter(QObject *watched, QEvent *event)
{
    // A new layout of the content makes the parent layout ask for the size hint and
    // height-for-width again.
    if (watched == m_content && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

int AlbumInfoView::heightForWidth(int width) const
{
    // The scroll bar's width is taken off before asking the content, with a floor of 1. For
    // example, a width of 300 with a 12 px bar asks for height at 288.
    const int viewportWidth = std::max(1, width - verticalScrollBar()->sizeHint().width());
    int height = m_content->heightForWidth(viewportWidth);
    // A negative value means the content has no height-for-width, so its size hint is used
    // instead.
    if (height < 0)
        height = m_content->sizeHint().height();
    return std::min(height, kMaxHeight);
}

QSize AlbumInfoView::sizeHint() const
{
    const int scrollBar = verticalScrollBar()->sizeHint().width();
    // The width in the hint includes room for the scroll bar; the height is taken at the current
    // width.
    return QSize(m_content->sizeHint().width() + scrollBar, heightForWidth(width()));
}

bool AlbumInfoView::mbMatchesEdition() const
{
    // Compares the inputs' file label with the release that was found.
    return EditionMatch::panelMatchesEdition(m_inputs.fileLabel, m_found.release);
}

// State

void AlbumInfoView::setRelease(const std::optional<MBRelease> &release)
{
    m_found.release = release;
    rebuild();
}

void AlbumInfoView::setArtistInfo(const std::optional<MBArtistInfo> &artistInfo)
{
    m_found.artistInfo = artistInfo;
    rebuild();
}

void AlbumInfoView::setDiscogs(const std::optional<DiscogsRelease> &discogs)
{
    m_found.discogs = discogs;
    rebuild();
}

void AlbumInfoView::setAlbumWiki(const std::optional<WikiSummary> &summary)
{
    m_found.albumWiki = summary;
    rebuild();
}

void AlbumInfoView::setArtistWiki(const std::optional<WikiSummary> &summary)
{
    m_found.artistWiki = summary;
    rebuild();
}

void AlbumInfoView::setLoading(bool loading)
{
    // An unchanged flag neither rebuilds the panel nor emits the signal.
    if (loading == m_loading)
        return;
    m_loading = loading;
    rebuild();
    Q_EMIT loadingChanged();
}

void AlbumInfoView::setExpanded(Section section, bool expanded)
{
    // The flag is stored even when the section is not built now, so the section opens in that
    // state at its next rebuild.
    m_expanded[int(section)] = expanded;
    // The pointer is null when the section was not shown in the last rebuild.
    if (CollapsibleSection *shown = m_sections.at(int(section)))
        shown->setExpanded(expanded);
}

CollapsibleSection *AlbumInfoView::section(Section section) const
{
    return m_sections.at(int(section));
}

QStringList AlbumInfoView::shownItems() const
{
    QStringList names;
    for (int i = 0; i < m_column->count(); ++i) {
        if (QWidget *item = m_column->itemAt(i)->widget())
            names << item->objectName();
    }
    return names;
}

// Layout

void AlbumInfoView::rebuild()
{
    // Every item is deleted, which makes the stored section pointers stale. That is why they are
    // reset to null right after.
    while (QLayoutItem *item = m_column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_sections.fill(nullptr);

    // While loading, the panel shows only the loading line above a stretch.
    if (m_loading) {
        addItem(new LoadingLine({}, QStringLiteral("loading"), m_content), QStringLiteral("loading"));
        m_column->addStretch(1);
        return;
    }

    const AlbumInfoLoader::Found &found = m_found;
    // At most one badge is shown: MusicBrainz's when its release matches the edition, otherwise
    // Discogs'.
    const bool ownEdition = found.release && mbMatchesEdition();
    if (ownEdition)
        addItem(releaseSummaryBadge(*found.release), QStringLiteral("releaseBadge"));
    else if (found.discogs)
        addItem(discogsSummaryBadge(*found.discogs), QStringLiteral("discogsBadge"));
    if (found.albumWiki)
        addItem(wikiSection(QStringLiteral("About the album"), *found.albumWiki),
                QStringLiteral("albumWiki"));
    // The artist article is skipped when it is the same page as the album article. For example, an
    // album page that redirects to the artist's article is shown only once.
    if (found.artistWiki && (!found.albumWiki || found.albumWiki->pageURL != found.artistWiki->pageURL)) {
        // The artist's name comes from the artist info when it was found, otherwise from the
        // inputs.
        const QString name = found.artistInfo ? found.artistInfo->name : m_inputs.artist;
        addItem(wikiSection(QStringLiteral("Sobre ") + name, *found.artistWiki),
                QStringLiteral("artistWiki"));
    }
    // The DETAILS heading appears only when a release, a Discogs entry or artist info exists.
    if (found.release || found.discogs || found.artistInfo) {
        auto *details = new QWidget(m_content);
        QVBoxLayout *column = bareColumn(details, 4);
        column->setContentsMargins(0, 4, 0, 0);
        column->addWidget(new Divider(details));
        column->addWidget(plainLabel(QStringLiteral("DETAILS"), TextStyle::Caption2, SystemColor::Quaternary,
                                     details, TextStyles::Bold));
        addItem(details, QStringLiteral("details"));
    }
    if (ownEdition)
        addCollapsibleSection(QStringLiteral("Release (MusicBrainz)"), Section::FullRelease,
                              releaseSection(*found.release));
    if (found.discogs)
        addCollapsibleSection(QStringLiteral("Physical edition (Discogs)"), Section::Discogs,
                              discogsSection(*found.discogs));
    // Credits depend only on a release existing, even one that does not match the edition.
    if (found.release && !found.release->credits.isEmpty())
        addCollapsibleSection(QStringLiteral("Credits"), Section::Credits,
                              creditsSection(found.release->credits));
    if (found.artistInfo && !found.artistInfo->members.isEmpty())
        addCollapsibleSection(QStringLiteral("Members"), Section::Members, membersSection(*found.artistInfo));
    // Artist info alone does not count as information here, so the "no information" label can
    // appear together with the DETAILS heading and a Members section.
    if (!found.release && !found.albumWiki && !found.artistWiki && !found.discogs)
        addItem(plainLabel(QStringLiteral("No additional information"), TextStyle::Caption,
                           SystemColor::Tertiary, m_content),
                QStringLiteral("noInfo"));
    // The stretch keeps all items at the top of the panel.
    m_column->addStretch(1);
}

void AlbumInfoView::addItem(QWidget *item, const QString &name)
{
    item->setObjectName(name);
    m_column->addWidget(item);
    // Children added to an already visible parent stay hidden until shown, so each item is shown
    // explicitly.
    item->show();
}

void AlbumInfoView::addCollapsibleSection(const QString &title, Section flag, QWidget *content)
{
    // The section opens with the stored flag, and the connection writes each user toggle back into
    // m_expanded, so the open or closed state survives rebuilds.
    auto *section = new CollapsibleSection(title, content, m_expanded.at(int(flag)), m_content);
    connect(section, &CollapsibleSection::expandedChanged, this,
            [this, flag](bool expanded) { m_expanded[int(flag)] = expanded; });
    m_sections[int(flag)] = section;
    addItem(section, QStringLiteral("section:") + title);
}

QWidget *AlbumInfoView::releaseSummaryBadge(const MBRelease &release)
{
    const std::optional<DiscogsRelease> &discogs = m_found.discogs;
    // Only the first Discogs format is shown, and none when there is no Discogs entry.
    const QString format = discogs && !discogs->formats.isEmpty() ? discogs->formats.first() : QString();
    const QString catalog =
        release.catalogNumber.isEmpty() ? QString() : QStringLiteral("Cat. ") + release.catalogNumber;
    QList<Link> links;
    if (!release.id.isEmpty())
        links.append({QStringLiteral("MusicBrainz"), musicBrainzReleaseUrl(release.id)});
    if (discogs)
        links.append({QStringLiteral("Discogs"), discogs->url});
    if (m_found.albumWiki && !m_found.albumWiki->pageURL.isEmpty())
        links.append({QStringLiteral("Wikipedia"), m_found.albumWiki->pageURL});
    // The first line holds label, country and date; the second holds catalogue, status and format.
    // Empty parts are dropped by badge.
    return badge({release.label, release.country, release.date}, {catalog, release.status, format}, links,
                 m_content);
}

QWidget *AlbumInfoView::discogsSummaryBadge(const DiscogsRelease &discogs)
{
    // A year below 1 counts as unknown and is left out.
    const QString year = discogs.year >= 1 ? QString::number(discogs.year) : QString();
    const QString catalog =
        discogs.catalogNumber.isEmpty() ? QString() : QStringLiteral("Cat. ") + discogs.catalogNumber;
    // The Discogs link is always present in this badge; Wikipedia is added only when its page
    // address is known.
    QList<Link> links{{QStringLiteral("Discogs"), discogs.url}};
    if (m_found.albumWiki && !m_found.albumWiki->pageURL.isEmpty())
        links.append({QStringLiteral("Wikipedia"), m_found.albumWiki->pageURL});
    return badge({discogs.label, discogs.country, year}, {catalog, discogs.formats.value(0)}, links,
                 m_content);
}

QWidget *AlbumInfoView::wikiSection(const QString &title, const WikiSummary &summary)
{
    auto *section = new QWidget(m_content);
    QVBoxLayout *column = bareColumn(section, 4);
    TextLabel *heading =
        plainLabel(title, TextStyle::Caption, SystemColor::Secondary, section, TextStyles::Bold);
    heading->setObjectName(QStringLiteral("title"));
    column->addWidget(heading);
    auto *extract = new LineLimitedLabel(summary.extract, kWikiLines, TextStyle::Caption, {},
                                         SystemColor::Secondary, section);
    extract->setObjectName(QStringLiteral("extract"));
    column->addWidget(extract);
    if (!summary.pageURL.isEmpty())
        column->addWidget(miniLink(QStringLiteral("Read more on Wikipedia"), summary.pageURL, section), 0,
                          Qt::AlignLeft);
    return section;
}

QWidget *AlbumInfoView::releaseSection(const MBRelease &release)
{
    auto *content = new QWidget(m_content);
    QVBoxLayout *column = bareColumn(content, 6);
    column->addWidget(infoGrid({{QStringLiteral("Label"), release.label},
                                {QStringLiteral("Catalog"), release.catalogNumber},
                                {QStringLiteral("Date"), release.date},
                                {QStringLiteral("Country"), release.country},
                                {QStringLiteral("Barcode"), release.barcode},
                                {QStringLiteral("Status"), release.status},
                                {QStringLiteral("Genres"), release.genres.join(QStringLiteral(", "))}},
                               content));
    column->addWidget(sourceLabel(QStringLiteral("MusicBrainz"), content));
    return content;
}

QWidget *AlbumInfoView::discogsSection(const DiscogsRelease &discogs)
{
    auto *content = new QWidget(m_content);
    QVBoxLayout *column = bareColumn(content, 6);
    auto *facts = new QWidget(content);
    QVBoxLayout *factsColumn = bareColumn(facts, 2);
    // The lowest price is shown with a "$" prefix, and the row is left out when there is none.
    const QString price = discogs.lowestPrice ? QStringLiteral("$") + *discogs.lowestPrice : QString();
    factsColumn->addWidget(
        infoGrid({{QStringLiteral("Label"), discogs.label},
                  {QStringLiteral("Catalog"), discogs.catalogNumber},
                  {QStringLiteral("Year"), discogs.year >= 1 ? QString::number(discogs.year) : QString()},
                  {QStringLiteral("Country"), discogs.country},
                  {QStringLiteral("Format"), discogs.formats.join(QStringLiteral(", "))},
                  {QStringLiteral("Styles"), discogs.styles.join(QStringLiteral(", "))},
                  {QStringLiteral("Min. price"), price}},
                 facts));
    // Discogs notes are shown only when present and are cut to four lines.
    if (!discogs.notes.isEmpty()) {
        auto *notes = new LineLimitedLabel(discogs.notes, kNotesLines, TextStyle::Caption, {},
                                           SystemColor::Secondary, facts);
        notes->setObjectName(QStringLiteral("notes"));
        factsColumn->addWidget(notes);
    }
    column->addWidget(facts);
    column->addWidget(miniLink(QStringLiteral("View on Discogs"), discogs.url, content), 0, Qt::AlignLeft);
    column->addWidget(sourceLabel(QStringLiteral("Discogs"), content));
    return content;
}

QWidget *AlbumInfoView::creditsSection(const QList<MBRelease::Credit> &credits)
{
    auto *content = new QWidget(m_content);
    QVBoxLayout *column = bareColumn(content, 4);
    for (const auto &[role, names] : creditLines(credits)) {
        auto *line = new QWidget(content);
        line->setObjectName(QStringLiteral("credit:") + role);
        QHBoxLayout *row = bareRow(line, 6);
        TextLabel *roleLabel = wrappedLabel(role, TextStyle::Caption2, SystemColor::Tertiary, line);
        roleLabel->setFixedWidth(kRoleWidth);
        roleLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
        row->addWidget(roleLabel, 0, Qt::AlignTop);
        TextLabel *nameLabel = wrappedLabel(names, TextStyle::Caption2, SystemColor::Secondary, line);
        nameLabel->setObjectName(QStringLiteral("names"));
        row->addWidget(nameLabel, 1, Qt::AlignTop);
        column->addWidget(line);
    }
    column->addWidget(sourceLabel(QStringLiteral("MusicBrainz"), content));
    return content;
}

QWidget *AlbumInfoView::membersSection(const MBArtistInfo &artist)
{
    auto *content = new QWidget(m_content);
    QVBoxLayout *column = bareColumn(content, 3);
    // The area line is added only when there is an area or a start date.
    if (!artist.area.isEmpty() || !artist.beginDate.isEmpty()) {
        auto *line = new QWidget(content);
        line->setObjectName(QStringLiteral("areaLine"));
        QHBoxLayout *row = bareRow(line, 4);
        if (!artist.area.isEmpty())
            row->addWidget(plainLabel(artist.area, TextStyle::Caption2, SystemColor::Tertiary, line));
        if (!artist.beginDate.isEmpty())
            row->addWidget(plainLabel(QStringLiteral("\u00b7 since ") + artist.beginDate, TextStyle::Caption2,
                                      SystemColor::Tertiary, line));
        row->addStretch(1);
        column->addWidget(line);
    }
    for (qsizetype i = 0; i < artist.members.size(); ++i) {
        const MBArtistInfo::Member &member = artist.members.at(i);
        auto *line = new QWidget(content);
        // Member lines are named by their index in the list.
        line->setObjectName(QStringLiteral("member:%1").arg(i));
        QHBoxLayout *row = bareRow(line, 4);
        TextLabel *name = plainLabel(member.name, TextStyle::Caption2, SystemColor::Secondary, line);
        name->setObjectName(QStringLiteral("name"));
        row->addWidget(name);
        if (!member.role.isEmpty()) {
            TextLabel *role = plainLabel(QStringLiteral("(") + member.role + QStringLiteral(")"),
                                         TextStyle::Caption2, SystemColor::Tertiary, line);
            role->setObjectName(QStringLiteral("role"));
            row->addWidget(role);
        }
        row->addStretch(1);
        if (!member.period.isEmpty()) {
            TextLabel *period = plainLabel(member.period, TextStyle::Caption2, SystemColor::Tertiary, line);
            period->setObjectName(QStringLiteral("period"));
            row->addWidget(period);
        }
        column->addWidget(line);
    }
    column->addWidget(sourceLabel(QStringLiteral("MusicBrainz"), content));
    return content;
}

// Helpers

QString AlbumInfoView::musicBrainzReleaseUrl(const QString &releaseId)
{
    // The release id is encoded as a URL path segment.
    return Endpoints::base(Endpoints::Service::MusicBrainz) + QStringLiteral("/release/") +
           WebClient::encodePathSegment(releaseId);
}

QList<QPair<QString, QString>> AlbumInfoView::creditLines(const QList<MBRelease::Credit> &credits)
{
    QStringList roles;
    QHash<QString, QStringList> names;
    for (const MBRelease::Credit &credit : credits) {
        // Each role is recorded once, at its first credit. Names gather under their role in the
        // order the credits come.
        if (!names.contains(credit.role))
            roles << credit.role;
        names[credit.role] << credit.name;
    }
    // Roles are sorted by code point before they are capitalised, so an upper-case role sorts
    // ahead of lower-case ones. For example, credits (producer A), (mix B), (producer C) become
    // "Mix: B" then "Producer: A, C".
    std::sort(roles.begin(), roles.end(), &Text::codePointLess);
    QList<QPair<QString, QString>> lines;
    for (const QString &role : std::as_const(roles))
        lines.append({capitalizedWords(role), names.value(role).join(QStringLiteral(", "))});
    return lines;
}
