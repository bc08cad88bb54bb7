/*
 * Builds the lyrics side panel and keeps it in step with a LyricsLookup and the player's elapsed
 * time. The lookup's start and finish signals update m_state, and updateContent() then reads its
 * panelContent() and badge() to pick the stacked page and set the header badge. Song changes go
 * straight to the lookup, the first show starts the first fetch, and elapsed changes only move the
 * synced view's current line.
 */
#include "ui/nowplaying/LyricsView.h"

#include "player/PlayerViewModel.h"
#include "services/LyricsLookup.h"
#include "services/LyricsSync.h"
#include "ui/kit/ActivitySpinner.h"
#include "ui/kit/BareLayouts.h"
#include "ui/kit/Divider.h"
#include "ui/kit/MaterialBackground.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/kit/TextLabel.h"
#include "ui/nowplaying/SyncedLyricsView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr int kStandardMargin = 16;
constexpr qreal kNoteSymbolPoints = 32;

// The pages of the content, in the order of LyricsState::PanelContent.
constexpr LyricsState::PanelContent kPages[] = {
    LyricsState::PanelContent::Loading,  LyricsState::PanelContent::Instrumental,
    LyricsState::PanelContent::NoLyrics, LyricsState::PanelContent::Synced,
    LyricsState::PanelContent::Plain,    LyricsState::PanelContent::Empty,
};

// A widget centred between two flexible spaces, vertically and horizontally.
QWidget *centred(QWidget *child, const QString &name)
{
    // The page is made without a parent; adding it to the stack reparents it.
    auto *page = new QWidget;
    page->setObjectName(name);
    auto *column = new QVBoxLayout(page);
    column->addStretch(1);
    column->addWidget(child, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

} // namespace

LyricsView::LyricsView(PlayerViewModel *vm, QWidget *parent) : QWidget(parent), m_vm(vm)
{
    setObjectName(QStringLiteral("lyricsView"));
    // The lambda captures only the view model pointer and reads the song through it each time it
    // is called.
    m_lookup = new LyricsLookup(
        LyricsLookup::panelKeys(), [vm] { return vm->nowPlaying()->lyricsSong(); }, this);
    connect(m_lookup, &LyricsLookup::lookupStarted, this, &LyricsView::lookupStarted);
    connect(m_lookup, &LyricsLookup::lookupFinished, this, &LyricsView::lookupFinished);

    auto *column = bareColumn(this, 0);
    column->addWidget(buildHeader());
    column->addWidget(new Divider(this));
    column->addWidget(buildContent(), 1);
    // Run once before any look-up so the shown page and badge match the initial state instead of
    // the stack's first page, the spinner.
    updateContent();

    // Song changes call the lookup directly instead of this view's fetchIfNeeded(); both reach the
    // same call.
    connect(vm->nowPlaying(), &NowPlaying::songChanged, m_lookup, &LyricsLookup::fetchIfNeeded);
    connect(vm->nowPlaying(), &NowPlaying::elapsedChanged, this, &LyricsView::updateCurrentLine);
}

QWidget *LyricsView::buildHeader()
{
    auto *header = new MaterialBackground(this);
    header->setObjectName(QStringLiteral("lyricsHeader"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(16, 10, 16, 10);
    row->addWidget(
        new TextLabel(QStringLiteral("Lyrics"), TextStyle::Headline, {}, SystemColor::Primary, header));
    row->addStretch(1);
    // The badge starts empty; updateContent() sets its text and colour.
    m_badge = new TextLabel({}, TextStyle::Caption2, {}, SystemColor::Green, header);
    m_badge->setObjectName(QStringLiteral("lyricsBadge"));
    row->addWidget(m_badge);
    return header;
}

QWidget *LyricsView::buildNote(const QString &symbol, const QString &text, const QString &name)
{
    auto *note = new QWidget;
    auto *column = bareColumn(note, 8);
    auto *icon = new SymbolLabel(symbol, TextStyle::Body, note);
    icon->setPointSize(kNoteSymbolPoints);
    icon->setColor(SystemColor::Tertiary);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto *label = new TextLabel(text, TextStyle::Caption, {}, SystemColor::Secondary, note);
    label->setObjectName(QStringLiteral("noteText"));
    column->addWidget(label, 0, Qt::AlignHCenter);
    return centred(note, name);
}

QWidget *LyricsView::buildContent()
{
    // The pages must be added in the order of kPages: updateContent() turns a content value into a
    // stack index by its position in that array.
    m_content = new QStackedWidget(this);
    m_content->setObjectName(QStringLiteral("lyricsContent"));

    auto *spinner = new ActivitySpinner;
    spinner->setFixedSize(32, 32);
    m_content->addWidget(centred(spinner, QStringLiteral("loading")));
    m_content->addWidget(buildNote(QStringLiteral("pianokeys"), QStringLiteral("Instrumental"),
                                   QStringLiteral("instrumental")));
    m_content->addWidget(buildNote(QStringLiteral("text.badge.xmark"), QStringLiteral("No lyrics available"),
                                   QStringLiteral("noLyrics")));

    // Added to the stack without a parent of its own; the stack takes it over.
    m_synced = new SyncedLyricsView(SyncedLyricsView::panelLook());
    m_synced->setObjectName(QStringLiteral("syncedLyrics"));
    m_content->addWidget(m_synced);

    // A resizable widget with the horizontal bar off keeps the word-wrapped label as wide as the
    // viewport, so it grows only downward and scrolls vertically.
    auto *plainScroll = new QScrollArea;
    plainScroll->setObjectName(QStringLiteral("plainLyrics"));
    plainScroll->setFrameShape(QFrame::NoFrame);
    plainScroll->setWidgetResizable(true);
    plainScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // No background fill on the area, its viewport or the label, so the material painted by this
    // panel shows through.
    plainScroll->setAutoFillBackground(false);
    plainScroll->viewport()->setAutoFillBackground(false);
    m_plain = new TextLabel({}, TextStyle::Body, {}, SystemColor::Secondary);
    m_plain->setObjectName(QStringLiteral("plainText"));
    m_plain->setWordWrap(true);
    m_plain->setTextFormat(Qt::PlainText);
    m_plain->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_plain->setContentsMargins(kStandardMargin, kStandardMargin, kStandardMargin, kStandardMargin);
    m_plain->setAutoFillBackground(false);
    plainScroll->setWidget(m_plain);
    m_content->addWidget(plainScroll);

    // The page for PanelContent::Empty, which draws nothing.
    auto *empty = new QWidget;
    empty->setObjectName(QStringLiteral("empty"));
    m_content->addWidget(empty);
    return m_content;
}

void LyricsView::fetchIfNeeded()
{
    m_lookup->fetchIfNeeded();
}

std::optional<int> LyricsView::currentLineIndex() const
{
    return LyricsSync::currentLineIndex(m_state.syncedLines, m_vm->nowPlaying()->elapsed());
}

void LyricsView::lookupStarted()
{
    // The synced view is cleared before the page changes, so the previous song's lines never show
    // under the new look-up.
    m_state.beginLookup();
    m_synced->setLines({}, std::nullopt);
    updateContent();
}

void LyricsView::lookupFinished(const std::optional<LyricsResult> &result)
{
    m_state.applyPanelResult(result);
    // Lines and the current index are set together, so the view starts at the line the song has
    // already reached instead of the first.
    m_synced->setLines(m_state.syncedLines, currentLineIndex());
    // No plain lyrics leaves the label empty rather than holding the previous song's text.
    m_plain->setText(m_state.plainLyrics.value_or(QString()));
    updateContent();
}

void LyricsView::updateContent()
{
    const LyricsState::PanelContent content = m_state.panelContent();
    // The index of the content value in kPages is the stack index of its page.
    m_content->setCurrentIndex(
        int(std::find(std::begin(kPages), std::end(kPages), content) - std::begin(kPages)));
    switch (m_state.badge()) {
    case LyricsState::Badge::Synced:
        m_badge->setText(QStringLiteral("Synced"));
        m_badge->setColor(SystemColor::Green);
        break;
    case LyricsState::Badge::Unsynced:
        m_badge->setText(QStringLiteral("Unsynced"));
        m_badge->setColor(SystemColor::Orange);
        break;
    case LyricsState::Badge::None:
        m_badge->clear();
        break;
    }
    // Hidden when there is no badge, so the layout keeps no room for an empty label.
    m_badge->setVisible(m_state.badge() != LyricsState::Badge::None);
}

void LyricsView::updateCurrentLine()
{
    // Without synced lines there is nothing to mark, so elapsed ticks do nothing.
    if (!m_state.syncedLines.isEmpty())
        m_synced->setCurrentIndex(currentLineIndex());
}

void LyricsView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The opacity applies only to this painter, so the children are drawn over the material at
    // full strength.
    painter.setOpacity(0.5);
    MaterialBackground::paint(painter, rect(), palette());
}

void LyricsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show fetches; after that the songChanged connection starts look-ups.
    if (m_shown)
        return;
    m_shown = true;
    fetchIfNeeded();
}
