/*
 * Builds a track's detail page: a header with the track's facts and actions, then a body that
 * shows a loading line until the file is probed. The first showEvent starts two coroutines. probe
 * replaces the loading line with the sections, and findOtherVersions fills the versions slot that
 * showSections creates, so either may finish first. After co_await each checks a QPointer, and
 * findOtherVersions also drops stale generations. Section headings and contents carry a property
 * that sectionTitles and shownRows read back.
 */
#include "ui/editions/TrackDetailView.h"
#include "core/WorkPool.h"
#include "ui/kit/BareLayouts.h"

#include "audio/TrackProbe.h"
#include "core/AppSettings.h"
#include "platform/ApplicationLauncher.h"
#include "ui/editions/OtherVersionRow.h"
#include "ui/kit/BackButton.h"
#include "ui/kit/ClickableText.h"
#include "ui/kit/DRReadout.h"
#include "ui/kit/Divider.h"
#include "ui/kit/LoadingLine.h"
#include "ui/kit/PlainButton.h"
#include "ui/kit/ProminentButton.h"
#include "ui/kit/QueueRequests.h"
#include "ui/kit/SelectableText.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/kit/TextLabel.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

namespace {

constexpr int standardPadding = 16;
constexpr int labelWidth = 120;
constexpr int columnSpacing = 24;
constexpr int rowSpacing = 6;
constexpr int versionDividerInset = 52;
// Keeps a section's last row off the divider under it.
constexpr int gridBottomMargin = 8;

// The dynamic property set on both the heading and the content of each section, so that lookups
// can pair them by title.
const char *const sectionProperty = "sectionTitle";

// A widget holding one item with the given margins.
QWidget *padded(QWidget *item, const QMargins &margins, QWidget *parent)
{
    auto *holder = new QWidget(parent);
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(margins);
    column->setSpacing(0);
    column->addWidget(item);
    return holder;
}

QWidget *divider(QWidget *parent, int leadingInset = standardPadding)
{
    // Right inset 16; the left inset defaults to 16, and the other-version dividers pass a larger
    // one.
    return padded(new Divider, QMargins(leadingInset, 0, standardPadding, 0), parent);
}

// A small bordered button: a symbol and a text in the caption style.
PlainButton *borderedButton(const QString &symbol, const QString &text, QWidget *parent,
                            TextLabel **textLabel)
{
    auto *button = new PlainButton(parent);
    button->setOutline(SystemColor::Tertiary, 5);
    button->setPadding(8, 3);
    button->labelRow()->setSpacing(4);
    button->addLabelWidget(new SymbolLabel(symbol, TextStyle::Caption, button));
    auto *label = TextLabel::plain(text, TextStyle::Caption, {}, SystemColor::Primary, button);
    button->addLabelWidget(label);
    button->setAccessibleName(text);
    // textLabel is optional; a caller passes one only when it must change the text later, as the
    // analysis button does.
    if (textLabel)
        *textLabel = label;
    return button;
}

} // namespace

TrackDetailView::TrackDetailView(Inputs inputs, QWidget *parent)
    : QWidget(parent), m_inputs(std::move(inputs))
{
    auto *outer = bareColumn(this);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("trackDetailScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // With no horizontal scrolling and a resizable widget, the content is held to the view's width
    // and long values wrap.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);

    auto *content = new QWidget(scroll);
    auto *column = bareColumn(content, 0);
    column->addWidget(padded(buildHeader(),
                             QMargins(standardPadding, standardPadding, standardPadding, standardPadding),
                             content));
    column->addWidget(divider(content));
    // m_body holds the loading line first and the sections later, and keeps that spot below the
    // header divider.
    m_body = bareColumn(0);
    m_loading = buildLoading();
    m_body->addWidget(m_loading);
    column->addLayout(m_body);
    column->addSpacing(20);
    column->addStretch(1);
    scroll->setWidget(content);
}

// --- header ---

QWidget *TrackDetailView::buildHeader()
{
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("header"));
    auto *column = bareColumn(header, 4);

    auto *back = new BackButton(QStringLiteral("Back"), header);
    back->setObjectName(QStringLiteral("back"));
    back->setAccessibleName(QStringLiteral("Back"));
    // onDismiss is optional; with none set, Back does nothing.
    connect(back, &QAbstractButton::clicked, this, [this] {
        if (m_inputs.onDismiss)
            m_inputs.onDismiss();
    });
    column->addWidget(back, 0, Qt::AlignLeft);
    column->addSpacing(4);

    auto *title = TextLabel::plain(m_inputs.track.title, TextStyle::Title, TextStyles::Bold,
                                   SystemColor::Primary, header);
    title->setObjectName(QStringLiteral("title"));
    title->setWordWrap(true);
    column->addWidget(title);
    auto *artist =
        TextLabel::plain(m_inputs.track.artist, TextStyle::Title3, {}, SystemColor::Secondary, header);
    artist->setObjectName(QStringLiteral("artist"));
    artist->setWordWrap(true);
    column->addWidget(artist);

    m_albumSlot = new QWidget(header);
    m_albumSlot->setObjectName(QStringLiteral("albumLine"));
    (new QVBoxLayout(m_albumSlot))->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_albumSlot);
    // Fills the slot once now; setAllAlbums calls it again when the library changes.
    updateAlbumLine();

    column->addSpacing(6);
    column->addWidget(buildButtons(header));
    return header;
}

QWidget *TrackDetailView::buildButtons(QWidget *parent)
{
    auto *buttons = new QWidget(parent);
    auto *row = bareRow(buttons, 10);

    auto *play = new ProminentButton(QStringLiteral("Play"), QStringLiteral("play.fill"), buttons);
    play->setObjectName(QStringLiteral("play"));
    connect(play, &QAbstractButton::clicked, this,
            [this] { QueueRequests::playFile(this, m_inputs.track.file); });
    row->addWidget(play, 0, Qt::AlignVCenter);

    PlainButton *enqueue =
        borderedButton(QStringLiteral("text.badge.plus"), QStringLiteral("Add to queue"), buttons, nullptr);
    enqueue->setObjectName(QStringLiteral("addToQueue"));
    connect(enqueue, &QAbstractButton::clicked, this,
            [this] { QueueRequests::enqueueFile(this, m_inputs.track.file); });
    row->addWidget(enqueue, 0, Qt::AlignVCenter);

    PlainButton *analysis =
        borderedButton(QStringLiteral("waveform.badge.magnifyingglass"), QString(), buttons, &m_analysisName);
    analysis->setObjectName(QStringLiteral("analysis"));
    connect(analysis, &QAbstractButton::clicked, this, &TrackDetailView::openInAnalysisApplication);
    m_analysis = analysis;
    row->addWidget(analysis, 0, Qt::AlignVCenter);

    m_launchFailure = TextLabel::plain(QString(), TextStyle::Caption, {}, SystemColor::Red, buttons);
    m_launchFailure->setObjectName(QStringLiteral("launchFailure"));
    m_launchFailure->hide();
    row->addWidget(m_launchFailure, 0, Qt::AlignVCenter);
    row->addStretch(1);

    // Follows the setting, so the button shows, renames or hides whenever the chosen program
    // changes.
    connect(AppSettings::shared(), &AppSettings::analysisApplicationChanged, this,
            &TrackDetailView::updateAnalysisButton);
    updateAnalysisButton();
    return buttons;
}

void TrackDetailView::updateAlbumLine()
{
    const QString &name = m_inputs.track.album;
    std::optional<Album> link;
    // Without an onSelectAlbum callback no album is looked up, so the name stays plain text.
    if (m_inputs.onSelectAlbum)
        link = TrackFacts::albumLink(m_inputs.track, m_inputs.allAlbums);
    const bool wasLink = m_albumLink.has_value();
    // built is false only before the slot has received its first widget.
    const bool built = !m_albumSlot->layout()->isEmpty();
    m_albumLink = link;
    m_albumSlot->setVisible(!name.isEmpty());
    // The widget is rebuilt only the first time or when it must switch between plain text and
    // link. A new target while a link is already shown only updates m_albumLink, which the click
    // reads.
    if (name.isEmpty() || (built && wasLink == link.has_value()))
        return;

    // takeAt gives up the item, so both the item and its widget are deleted here.
    if (QLayoutItem *old = m_albumSlot->layout()->takeAt(0)) {
        delete old->widget();
        delete old;
    }
    if (!link) {
        m_albumSlot->layout()->addWidget(
            TextLabel::plain(name, TextStyle::Subheadline, {}, SystemColor::Tertiary, m_albumSlot));
        return;
    }
    auto *button = new ClickableText(name, TextStyle::Subheadline, {}, SystemColor::Tertiary, m_albumSlot);
    button->setObjectName(QStringLiteral("albumLink"));
    // Reads m_albumLink at click time rather than capturing it, so a later target takes effect
    // without a new button.
    connect(button, &QAbstractButton::clicked, this, [this] {
        if (m_albumLink && m_inputs.onSelectAlbum)
            m_inputs.onSelectAlbum(*m_albumLink);
    });
    m_albumSlot->layout()->addWidget(button);
    m_albumSlot->layout()->setAlignment(button, Qt::AlignLeft);
}

void TrackDetailView::updateAnalysisButton()
{
    const QString program = AppSettings::shared()->analysisApplication();
    // An empty setting hides the button.
    m_analysis->setVisible(!program.isEmpty());
    m_analysisName->setText(ApplicationLauncher::programName(program));
    m_analysis->setAccessibleName(m_analysisName->text());
    m_analysis->updateGeometry();
    // Any launch error shown belongs to the previous setting, so it is hidden.
    m_launchFailure->hide();
}

void TrackDetailView::openInAnalysisApplication()
{
    // The library root plus the library-relative file: a root of "/music" and a file of "a/b.flac"
    // give "/music/a/b.flac".
    const QString joined = AppSettings::shared()->musicLibraryPath() + QLatin1Char('/') + m_inputs.track.file;
    // canonicalFilePath resolves symlinks and is empty when the file does not exist; in that case
    // the joined path is passed as it is.
    const QString resolved = QFileInfo(joined).canonicalFilePath();
    const Result<void> started = ApplicationLauncher::openInAnalysisApplication(
        AppSettings::shared()->analysisApplication(), {resolved.isEmpty() ? joined : resolved});
    // Success clears and hides the line; failure shows the launcher's error beside the buttons.
    m_launchFailure->setText(started ? QString() : started.error());
    m_launchFailure->setVisible(!started);
}

// --- body ---

QWidget *TrackDetailView::buildLoading()
{
    auto *loading =
        new LoadingLine({.style = TextStyle::Callout, .centred = true}, QStringLiteral("loading"), this);
    loading->row()->setContentsMargins(40, 40, 40, 40);
    return loading;
}

QWidget *TrackDetailView::sectionTitle(const QString &title, QWidget *parent)
{
    auto *label = TextLabel::plain(title, TextStyle::Headline, {}, SystemColor::Primary, parent);
    label->setObjectName(QStringLiteral("sectionTitle"));
    return padded(label, QMargins(standardPadding, 12, standardPadding, 4), parent);
}

QWidget *TrackDetailView::rowGrid(const QList<TrackFacts::Row> &rows, QWidget *parent)
{
    auto *holder = new QWidget(parent);
    auto *grid = new QGridLayout(holder);
    grid->setContentsMargins(standardPadding, 0, standardPadding, gridBottomMargin);
    grid->setHorizontalSpacing(columnSpacing);
    grid->setVerticalSpacing(rowSpacing);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        auto *label = TextLabel::plain(rows[i].label, TextStyle::Caption, {}, SystemColor::Tertiary, holder);
        label->setFixedWidth(labelWidth);
        label->setAlignment(Qt::AlignRight | Qt::AlignTop);
        grid->addWidget(label, int(i), 0, Qt::AlignTop);
        // A long path or comment wraps within the column, so the page never grows wider than its view.
        auto *value =
            new SelectableText(rows[i].value, TextStyle::Caption, {}, SystemColor::Secondary, holder);
        value->setObjectName(QStringLiteral("factValue"));
        grid->addWidget(value, int(i), 1);
    }
    grid->setColumnStretch(1, 1);
    return holder;
}

void TrackDetailView::showSections()
{
    auto *sections = new QWidget(this);
    sections->setObjectName(QStringLiteral("sections"));
    m_sections = bareColumn(sections, 0);
    // Tags the heading and the content with the same title, so sectionTitles and shownRows can
    // find them.
    const auto addSection = [&](const QString &title, QWidget *content) {
        QWidget *heading = sectionTitle(title, sections);
        heading->setProperty(sectionProperty, title);
        content->setProperty(sectionProperty, title);
        m_sections->addWidget(heading);
        m_sections->addWidget(content);
    };

    // Called only from probe after m_metadata is assigned, so it holds a value here.
    const TrackMetadata &metadata = *m_metadata;
    if (metadata.isEmpty()) {
        // Nothing learned: say so rather than show an empty codec and no channels as facts.
        auto *unreadable = TextLabel::plain(QStringLiteral("The file could not be read."), TextStyle::Caption,
                                            {}, SystemColor::Secondary, sections);
        unreadable->setObjectName(QStringLiteral("unreadable"));
        addSection(
            QStringLiteral("Audio"),
            padded(unreadable, QMargins(standardPadding, 0, standardPadding, gridBottomMargin), sections));
    } else {
        addSection(QStringLiteral("Audio"), rowGrid(TrackFacts::audioRows(metadata), sections));
    }
    m_sections->addWidget(divider(sections));
    addSection(QStringLiteral("File"),
               rowGrid(TrackFacts::fileRows(metadata, m_inputs.track.file), sections));
    // The Tags section and its divider are left out when the file has no tags.
    if (!metadata.tags.isEmpty()) {
        m_sections->addWidget(divider(sections));
        addSection(QStringLiteral("Tags"), rowGrid(TrackFacts::tagRows(metadata.tags), sections));
    }
    // With no DR, or one below 1, the section is left out.
    if (m_inputs.track.dr && *m_inputs.track.dr >= 1) {
        m_sections->addWidget(divider(sections));
        // Built with an empty value cell to get the same label column and margins; that cell's
        // text widget is then deleted and the readout takes its position.
        QWidget *grid = rowGrid({{QStringLiteral("DR Value"), QString()}}, sections);
        auto *layout = static_cast<QGridLayout *>(grid->layout());
        QLayoutItem *placeholder = layout->itemAtPosition(0, 1);
        delete placeholder->widget();
        auto *readout = new DRReadout(int(*m_inputs.track.dr), TextStyle::Caption, 6, grid);
        readout->setObjectName(QStringLiteral("drReadout"));
        layout->addWidget(readout, 0, 1, Qt::AlignLeft | Qt::AlignVCenter);
        addSection(tr("Dynamic Range"), grid);
    }
    m_versionsSlot = new QWidget(sections);
    m_versionsSlot->setObjectName(QStringLiteral("otherVersions"));
    (new QVBoxLayout(m_versionsSlot))->setContentsMargins(0, 0, 0, 0);
    m_sections->addWidget(m_versionsSlot);

    // The loading line is deleted outright and m_loading nulled, because the body never shows it
    // again.
    m_body->removeWidget(m_loading);
    delete m_loading;
    m_loading = nullptr;
    m_body->addWidget(sections);
    sections->show(); // at once, not from the event loop as the layout would
    // If findOtherVersions finished first, its list fills the new slot now; otherwise the slot
    // stays empty until the list arrives.
    showOtherVersions();
}

void TrackDetailView::showOtherVersions()
{
    // Before showSections has run there is no slot; the list waits in m_versions until then.
    if (!m_versionsSlot)
        return;
    // The slot's content is made anew for each list.
    QWidget *old = m_versionsSlot;
    m_versionsSlot = new QWidget(old->parentWidget());
    m_versionsSlot->setObjectName(QStringLiteral("otherVersions"));
    auto *column = bareColumn(m_versionsSlot, 0);
    // replaceWidget keeps the slot's position at the end of the sections.
    delete m_sections->replaceWidget(old, m_versionsSlot); // the old item, which the layout gives up
    delete old;
    // An empty list leaves the new slot in place but hidden, so a later list can replace it.
    if (m_versions.isEmpty()) {
        m_versionsSlot->hide();
        return;
    }

    column->addWidget(divider(m_versionsSlot));
    // Three versions give "Other versions (3)".
    const QString title = tr("Other versions (%1)").arg(m_versions.size());
    QWidget *heading = sectionTitle(title, m_versionsSlot);
    heading->setProperty(sectionProperty, title);
    column->addWidget(heading);
    for (const TrackVersion &version : std::as_const(m_versions)) {
        column->addWidget(new OtherVersionRow(version, m_inputs.onSelectAlbum, m_versionsSlot));
        // A divider goes between rows only: none follows the row whose id matches the last
        // version's.
        if (version.id != m_versions.constLast().id)
            column->addWidget(divider(m_versionsSlot, versionDividerInset));
    }
    // Shown once filled, so its rows show with it rather than from the event loop.
    m_versionsSlot->show();
}

// --- tasks ---

void TrackDetailView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show starts the work, so showing the page again does not probe again.
    if (m_started)
        return;
    m_started = true;
    probe();
    // Each search takes a new generation number, so only the latest search's result is shown.
    findOtherVersions(++m_versionsGeneration);
}

void TrackDetailView::setAllAlbums(const QList<Album> &albums)
{
    m_inputs.allAlbums = albums;
    updateAlbumLine();
    // Before the first show the albums are only stored, and the search that showEvent starts reads
    // them.
    if (m_started)
        findOtherVersions(++m_versionsGeneration);
}

QCoro::Task<> TrackDetailView::probe()
{
    // The coroutine can resume after the view is deleted; the QPointer detects that, and no member
    // is touched then.
    QPointer<TrackDetailView> self(this);
    const QString path = AppSettings::shared()->musicLibraryPath() + QLatin1Char('/') + m_inputs.track.file;
    TrackMetadata metadata = co_await TrackProbe::probe(path);
    if (!self)
        co_return;
    m_metadata = std::move(metadata);
    showSections();
    Q_EMIT metadataChanged();
}

QCoro::Task<> TrackDetailView::findOtherVersions(quint64 generation)
{
    QPointer<TrackDetailView> self(this);
    QFuture<QList<TrackVersion>> finding =
        QtConcurrent::run(workPool(), [track = m_inputs.track, albums = m_inputs.allAlbums] {
            return OtherVersions::findOtherVersions(track, albums);
        });
    QList<TrackVersion> versions = co_await finding;
    // With search 1 still running when setAllAlbums starts search 2, result 1 arrives with
    // m_versionsGeneration at 2 and is dropped.
    if (!self || generation != m_versionsGeneration)
        co_return;
    m_versions = std::move(versions);
    // Records that a result has arrived, even an empty one.
    m_versionsFound = true;
    showOtherVersions();
    Q_EMIT otherVersionsChanged();
}

// --- what is shown ---

QStringList TrackDetailView::sectionTitles() const
{
    QStringList titles;
    // Walks every descendant. Only a visible widget holding a TextLabel named sectionTitle counts,
    // which leaves out section contents carrying the same property.
    for (const QWidget *heading : findChildren<QWidget *>()) {
        const QString title = heading->property(sectionProperty).toString();
        if (!title.isEmpty() && heading->findChild<TextLabel *>(QStringLiteral("sectionTitle")) &&
            heading->isVisibleTo(this))
            titles.append(title);
    }
    return titles;
}

QList<TrackFacts::Row> TrackDetailView::shownRows(const QString &section) const
{
    QList<TrackFacts::Row> rows;
    for (const QWidget *content : findChildren<QWidget *>()) {
        // Headings also carry the title and a layout, but they hold neither a grid nor an
        // unreadable line, so they add nothing.
        if (content->property(sectionProperty).toString() != section || !content->layout())
            continue;
        const auto *grid = qobject_cast<const QGridLayout *>(content->layout());
        if (!grid) {
            // The unreadable Audio section yields one row with an empty label and the message as
            // its value.
            if (const auto *line = content->findChild<TextLabel *>(QStringLiteral("unreadable")))
                rows.append({QString(), line->text()});
            continue;
        }
        for (int r = 0; r < grid->rowCount(); ++r) {
            const auto *label = qobject_cast<const TextLabel *>(grid->itemAtPosition(r, 0)->widget());
            const QWidget *cell = grid->itemAtPosition(r, 1)->widget();
            if (const auto *text = qobject_cast<const SelectableText *>(cell)) {
                rows.append({label->text(), text->text()});
                continue;
            }
            // A value cell that is not text is the DR readout; its child TextLabel named drText
            // gives the value, or an empty string when there is none.
            const auto *value = cell->findChild<TextLabel *>(QStringLiteral("drText"));
            rows.append({label->text(), value ? value->text() : QString()});
        }
    }
    return rows;
}
