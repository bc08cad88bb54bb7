/*
 * Builds the mini player's lyrics panel as a stack of four pages with object names, driven by a
 * LyricsLookup that runs only when fetchLyrics() asks. lookupStarted() empties the held lines and
 * text and sets the loading flag; lookupFinished() fills them, reading timed text with the local
 * LRC reader. Both end in updateContent(), which picks the page by name from what is held. Elapsed
 * changes only move the synced view's current line.
 */
#include "ui/nowplaying/MiniLyricsPanel.h"

#include "core/Text.h"
#include "player/PlayerViewModel.h"
#include "services/LyricsLookup.h"
#include "services/LyricsSync.h"
#include "ui/kit/ActivitySpinner.h"
#include "ui/kit/BareLayouts.h"
#include "ui/kit/TextLabel.h"
#include "ui/nowplaying/HudScrollBar.h"

#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kHeight = 200;

// The key rule of the mini player: "<artist>-<title>", a song without a name included.
LyricsLookup::KeyRule miniKeys()
{
    return {QStringLiteral("-"), false};
}

QString trimBlanks(QStringView text)
{
    // Only spaces and tabs count as blanks; other whitespace is kept. For example, " \tHello \t"
    // gives "Hello".
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto isBlank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && isBlank(text[start]))
        ++start;
    while (end > start && isBlank(text[end - 1]))
        --end;
    return text.mid(start, end - start).toString();
}

// "mm:ss.xx" as seconds; none unless it is exactly two numbers.
std::optional<double> tagTime(const QString &tag)
{
    // Empty parts are skipped before counting, so "01:" and ":05" are rejected. "01:23.45" splits
    // into "01" and "23.45" and gives 1 * 60 + 23.45 = 83.45 seconds.
    const QStringList parts = tag.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return std::nullopt;
    const std::optional<double> minutes = Text::toFiniteDouble(parts[0]);
    const std::optional<double> seconds = Text::toFiniteDouble(parts[1]);
    // A tag is rejected when either part fails to read as a number.
    if (!minutes || !seconds)
        return std::nullopt;
    const double time = *minutes * 60 + *seconds;
    // The sum is checked again, so a total that is negative or not finite is rejected; for example
    // "00:-5" gives -5 and is rejected.
    if (!std::isfinite(time) || time < 0)
        return std::nullopt;
    return time;
}

// A page of the content stack, the text in 11 px of the given colour with a margin.
TextLabel *pageText(SystemColor color, int margin, const QString &name)
{
    auto *label = new TextLabel({}, TextStyle::Body, {}, color);
    label->setObjectName(name);
    // The 11 px system font replaces the font of the Body style.
    label->setFont(TextStyles::systemFont(11));
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setContentsMargins(margin, margin, margin, margin);
    return label;
}

QScrollArea *scrolling(QWidget *content, const QString &name)
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(name);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership of the replacement bar.
    scroll->setVerticalScrollBar(new HudScrollBar);
    // Background fill is turned off on the area, its viewport and the content, so the panel behind
    // shows through all three.
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
    return scroll;
}

} // namespace

MiniLyricsPanel::MiniLyricsPanel(PlayerViewModel *vm, QWidget *parent) : QWidget(parent), m_vm(vm)
{
    setObjectName(QStringLiteral("miniLyrics"));
    setFixedHeight(kHeight);
    // The lambda captures only the view model pointer and reads the song through it each time it
    // is called.
    m_lookup = new LyricsLookup(
        miniKeys(), [vm] { return vm->nowPlaying()->lyricsSong(); }, this);
    connect(m_lookup, &LyricsLookup::lookupStarted, this, &MiniLyricsPanel::lookupStarted);
    connect(m_lookup, &LyricsLookup::lookupFinished, this, &MiniLyricsPanel::lookupFinished);

    m_pages = new QStackedWidget(this);
    auto *spinnerPage = new QWidget;
    spinnerPage->setObjectName(QStringLiteral("loading"));
    auto *spinnerColumn = new QVBoxLayout(spinnerPage);
    // The spinner sits at the top with 20 px margins, and the stretch below keeps it there however
    // tall the page is.
    spinnerColumn->setContentsMargins(20, 20, 20, 20);
    spinnerColumn->addWidget(new ActivitySpinner, 0, Qt::AlignHCenter | Qt::AlignTop);
    spinnerColumn->addStretch(1);
    m_pages->addWidget(spinnerPage);

    m_synced = new SyncedLyricsView(miniLook());
    m_synced->setObjectName(QStringLiteral("synced"));
    m_pages->addWidget(m_synced);

    m_plain = pageText(SystemColor::Secondary, 12, QStringLiteral("plainText"));
    // The plain text and the "No lyrics found" note both scroll, each with the thin HUD bar.
    m_pages->addWidget(scrolling(m_plain, QStringLiteral("plain")));

    TextLabel *none = pageText(SystemColor::Tertiary, 20, QStringLiteral("noLyricsText"));
    none->setText(QStringLiteral("No lyrics found"));
    m_pages->addWidget(scrolling(none, QStringLiteral("noLyrics")));

    auto *column = bareColumn(this);
    column->addWidget(m_pages);
    // At construction nothing is loading or held, so the noLyrics page is shown.
    updateContent();

    // No songChanged connection is made here; only fetchLyrics() starts a look-up.
    connect(vm->nowPlaying(), &NowPlaying::elapsedChanged, this, &MiniLyricsPanel::updateCurrentLine);
}

SyncedLyricsView::Look MiniLyricsPanel::miniLook()
{
    SyncedLyricsView::Look look;
    look.current = {TextStyles::systemFont(13, TextStyles::Semibold), QColor(Qt::white), 2};
    look.past = {TextStyles::systemFont(11), SystemColor::Secondary, 2};
    look.future = look.past;
    look.spacing = 4;
    look.topMargin = 8;
    look.bottomMargin = 8;
    look.sideMargin = 12;
    look.alignment = Qt::AlignHCenter;
    look.emptyLineText = QStringLiteral("\u266a");
    look.animatesMarking = false;
    return look;
}

QList<SyncedLine> MiniLyricsPanel::parseSyncedLyrics(const QString &lrc)
{
    QList<SyncedLine> synced;
    const QStringList lines = lrc.split(QLatin1Char('\n'));
    for (int number = 0; number < lines.size(); ++number) {
        const QString &line = lines[number];
        // Only the first "]" ends the tag: "[00:01][00:02]x" gives time 1 and text "[00:02]x".
        // "[]" gives an empty tag, which is rejected.
        const qsizetype close = line.indexOf(QLatin1Char(']'));
        if (!line.startsWith(QLatin1Char('[')) || close < 0)
            continue;
        const std::optional<double> time = tagTime(line.mid(1, close - 1));
        if (!time)
            continue;
        synced.append({number, *time, trimBlanks(QStringView(line).mid(close + 1))});
    }
    return synced;
}

void MiniLyricsPanel::fetchLyrics()
{
    m_lookup->fetchIfNeeded();
}

QString MiniLyricsPanel::lastLyricsTrack() const
{
    return m_lookup->lastFetchedTrack();
}

QString MiniLyricsPanel::pageName() const
{
    return m_pages->currentWidget()->objectName();
}

void MiniLyricsPanel::lookupStarted()
{
    // The held lines, text and the synced view are all emptied, so nothing from the previous song
    // remains while loading.
    m_syncedLines.clear();
    m_plainLyrics.reset();
    m_loading = true;
    m_synced->setLines({}, std::nullopt);
    updateContent();
}

void MiniLyricsPanel::lookupFinished(const std::optional<LyricsResult> &result)
{
    m_loading = false;
    // Without a result nothing is assigned; without timed text the held lines stay as they were.
    if (result) {
        if (result->syncedLyrics)
            m_syncedLines = parseSyncedLyrics(*result->syncedLyrics);
        m_plainLyrics = result->plainLyrics;
    }
    // The current index is computed from elapsed at once, so the view starts at the line the song
    // has reached.
    m_synced->setLines(m_syncedLines,
                       LyricsSync::currentLineIndex(m_syncedLines, m_vm->nowPlaying()->elapsed()));
    m_plain->setText(m_plainLyrics.value_or(QString()));
    updateContent();
}

void MiniLyricsPanel::updateContent()
{
    // Priority is loading, then timed lines, then plain text, then the note. Plain text that is
    // present but empty still selects the plain page.
    QString page = QStringLiteral("noLyrics");
    if (m_loading)
        page = QStringLiteral("loading");
    else if (!m_syncedLines.isEmpty())
        page = QStringLiteral("synced");
    else if (m_plainLyrics)
        page = QStringLiteral("plain");
    // The pages are direct children of the stack, so their object names must stay unique among its
    // direct children for this lookup to find the right page.
    m_pages->setCurrentWidget(m_pages->findChild<QWidget *>(page, Qt::FindDirectChildrenOnly));
}

void MiniLyricsPanel::updateCurrentLine()
{
    // Without timed lines there is nothing to mark, so elapsed ticks do nothing.
    if (!m_syncedLines.isEmpty())
        m_synced->setCurrentIndex(LyricsSync::currentLineIndex(m_syncedLines, m_vm->nowPlaying()->elapsed()));
}
