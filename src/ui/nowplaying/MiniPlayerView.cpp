/*
 * Builds the mini player's content and keeps it in step with the player view model. The
 * constructor stacks the player bar, two hidden dividers and a hidden lyrics panel in one column.
 * It then connects each NowPlaying and PlayQueue signal to the update method that reads it, and
 * runs every update once so the view starts filled. The queue panel is created when opened,
 * deleted when closed and inserted just below its divider; the lyrics panel is created once and
 * only hidden or shown. m_queue and m_showLyrics are the panel state that updateToggles reads to
 * colour the toggles and show the dividers.
 */
#include "ui/nowplaying/MiniPlayerView.h"

#include "core/Text.h"
#include "platform/Symbols.h"
#include "player/PlayerViewModel.h"
#include "ui/kit/BareLayouts.h"
#include "ui/kit/CapsuleProgressBar.h"
#include "ui/kit/CoverPlaceholder.h"
#include "ui/kit/CoverView.h"
#include "ui/kit/Divider.h"
#include "ui/kit/MaterialBackground.h"
#include "ui/kit/OneLineLabel.h"
#include "ui/kit/SymbolButton.h"
#include "ui/kit/TextLabel.h"
#include "ui/kit/TickingLabel.h"
#include "ui/nowplaying/MiniLyricsPanel.h"
#include "ui/nowplaying/MiniQueuePanel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kCoverSide = 56;
constexpr qreal kCoverRadius = 8;
constexpr qreal kViewRadius = 12;

// Builds a one-line label whose font is the system font at `points`, set over the Body style's
// font. The label is named so it can be found by its object name.
OneLineLabel *line(qreal points, TextStyles::FontOptions options, SystemColor color, const QString &name,
                   QWidget *parent)
{
    auto *label = new OneLineLabel({}, TextStyle::Body, {}, color, parent);
    label->setObjectName(name);
    label->setFont(TextStyles::systemFont(points, options));
    return label;
}

} // namespace

MiniPlayerView::MiniPlayerView(PlayerViewModel *vm, std::function<void()> onClose, QWidget *parent)
    : QWidget(parent), m_vm(vm), m_onClose(std::move(onClose))
{
    setObjectName(QStringLiteral("miniPlayerView"));
    // Only the width is fixed; the height follows the content, and the hosting panel's fixed-size
    // layout follows that height.
    setFixedWidth(miniWidth);
    m_column = bareColumn(this, 0);
    m_column->addWidget(buildPlayerBar());
    // The column's order is the bar, the queue divider, the lyrics divider and the lyrics panel.
    // Both dividers start hidden, and updateToggles shows each one together with its panel.
    m_queueDivider = divider();
    m_column->addWidget(m_queueDivider);
    m_lyricsDivider = divider();
    m_column->addWidget(m_lyricsDivider);
    m_lyrics = new MiniLyricsPanel(vm, this);
    m_lyrics->hide();
    m_column->addWidget(m_lyrics);

    // updateCover reads the state and the title (the stopped-with-no-song test), the current
    // position and the queue's playlist (the entry looked up). A change to any of these re-runs
    // it.
    connect(vm->nowPlaying(), &NowPlaying::stateChanged, this, &MiniPlayerView::updateCover);
    connect(vm->nowPlaying(), &NowPlaying::currentTitleChanged, this, &MiniPlayerView::updateCover);
    connect(vm->nowPlaying(), &NowPlaying::currentPosChanged, this, &MiniPlayerView::updateCover);
    connect(vm->queue(), &PlayQueue::playlistChanged, this, &MiniPlayerView::updateCover);
    connect(vm->nowPlaying(), &NowPlaying::currentTitleChanged, this, &MiniPlayerView::updateTitles);
    connect(vm->nowPlaying(), &NowPlaying::currentArtistChanged, this, &MiniPlayerView::updateTitles);
    connect(vm->nowPlaying(), &NowPlaying::currentAlbumChanged, this, &MiniPlayerView::updateTitles);
    connect(vm->nowPlaying(), &NowPlaying::elapsedChanged, this, &MiniPlayerView::updateProgress);
    connect(vm->nowPlaying(), &NowPlaying::durationChanged, this, &MiniPlayerView::updateProgress);
    connect(vm->nowPlaying(), &NowPlaying::stateChanged, this, &MiniPlayerView::updatePlayPause);
    connect(vm->nowPlaying(), &NowPlaying::songChanged, this, &MiniPlayerView::songChanged);
    // Runs each update once so the widgets show the present state before any signal arrives.
    // updateToggles needs the buttons and dividers already built, so it must come after them.
    updateCover();
    updateTitles();
    updateProgress();
    updatePlayPause();
    updateToggles();
}

QFrame *MiniPlayerView::divider()
{
    auto *line = new Divider(this);
    line->hide();
    return line;
}

QWidget *MiniPlayerView::buildPlayerBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("playerBar"));
    auto *column = new QVBoxLayout(bar);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(6);

    auto *top = bareRow(12);
    top->addWidget(buildCover(), 0, Qt::AlignVCenter);
    top->addWidget(buildTitles(), 1, Qt::AlignVCenter);
    SymbolButton *close = button("close", QStringLiteral("xmark"), 9, QStringLiteral("Close Mini Player"));
    close->setColor(SystemColor::Secondary);
    // Calling an empty std::function throws std::bad_function_call, so the callback is only called
    // when one was given.
    connect(close, &QAbstractButton::clicked, this, [this] {
        if (m_onClose)
            m_onClose();
    });
    top->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(top);

    // A 3 px bar of the elapsed part, white at 0.7 over a white track at 0.15. updateProgress
    // decides whether it is visible.
    m_progress = new CapsuleProgressBar(SystemColors::withOpacity(Qt::white, 0.7), bar);
    m_progress->setObjectName(QStringLiteral("progress"));
    m_progress->setTrackColor(SystemColors::withOpacity(Qt::white, 0.15));
    m_progress->setFixedHeight(3);
    column->addWidget(m_progress);
    column->addWidget(buildControls());
    return bar;
}

QWidget *MiniPlayerView::buildCover()
{
    // The placeholder is added first (index 0) and the cover view second (index 1). updateCover
    // selects a page by these indices, so this insertion order must stay.
    m_cover = new QStackedWidget(this);
    m_cover->setObjectName(QStringLiteral("cover"));
    m_cover->setFixedSize(kCoverSide, kCoverSide);
    // The note shown in place of a cover, as large as title 3 text.
    m_cover->addWidget(new CoverPlaceholderView(kCoverRadius, TextStyle::Title3));
    m_coverView = new CoverView;
    m_coverView->setObjectName(QStringLiteral("coverView"));
    m_coverView->setCornerRadius(kCoverRadius);
    m_cover->addWidget(m_coverView);
    return m_cover;
}

QWidget *MiniPlayerView::buildTitles()
{
    auto *titles = new QWidget(this);
    auto *column = bareColumn(titles, 2);
    m_title = line(12, TextStyles::Semibold, SystemColor::Primary, QStringLiteral("title"), titles);
    m_artist = line(11, {}, SystemColor::Secondary, QStringLiteral("artist"), titles);
    m_album = line(10, {}, SystemColor::Tertiary, QStringLiteral("album"), titles);
    // The three labels stack 2 px apart. updateTitles hides the artist and album labels when their
    // text is empty, which closes up the column.
    for (QWidget *label : {m_title, m_artist, m_album})
        column->addWidget(label);
    return titles;
}

SymbolButton *MiniPlayerView::button(const char *name, const QString &symbol, qreal points,
                                     const QString &help)
{
    auto *button = new SymbolButton(symbol, TextStyle::Body, this);
    button->setObjectName(QLatin1String(name));
    button->setPointSize(points);
    button->setToolTip(help);
    // Buttons take no focus, in keeping with the hosting panel never taking the keyboard focus.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QWidget *MiniPlayerView::buildControls()
{
    auto *controls = new QWidget(this);
    auto *layout = bareRow(0);
    controls->setLayout(layout);

    auto *transport = bareRow(16);
    SymbolButton *previous =
        button("previous", QStringLiteral("backward.fill"), 11, QStringLiteral("Previous"));
    m_playPause = button("playPause", QStringLiteral("play.fill"), 13, QStringLiteral("Play/Pause"));
    // The fixed width keeps the row laid out the same whichever of play.fill or pause.fill is
    // shown.
    m_playPause->setFixedWidth(14);
    SymbolButton *next = button("next", QStringLiteral("forward.fill"), 11, QStringLiteral("Next"));
    connect(previous, &QAbstractButton::clicked, this, [this] { m_vm->prev(); });
    connect(m_playPause, &QAbstractButton::clicked, this, [this] { m_vm->togglePlayPause(); });
    connect(next, &QAbstractButton::clicked, this, [this] { m_vm->next(); });
    for (SymbolButton *b : {previous, m_playPause, next})
        transport->addWidget(b, 0, Qt::AlignVCenter);
    layout->addLayout(transport);

    // The stretches on both sides keep the time label centred between the transport buttons and
    // the toggles.
    layout->addStretch(1);
    m_time = new TickingLabel(TextStyle::Body, {}, SystemColor::Tertiary, controls);
    m_time->label()->setObjectName(QStringLiteral("time"));
    m_time->label()->setFont(TextStyles::systemFont(9, TextStyles::Monospaced));
    layout->addWidget(m_time, 0, Qt::AlignVCenter);
    layout->addStretch(1);

    auto *toggles = bareRow(12);
    m_queueButton = button("queueToggle", QStringLiteral("list.bullet"), 10, QStringLiteral("Queue"));
    m_lyricsButton = button("lyricsToggle", QStringLiteral("quote.bubble"), 10, QStringLiteral("Lyrics"));
    connect(m_queueButton, &QAbstractButton::clicked, this, &MiniPlayerView::toggleQueue);
    connect(m_lyricsButton, &QAbstractButton::clicked, this, &MiniPlayerView::toggleLyrics);
    toggles->addWidget(m_queueButton, 0, Qt::AlignVCenter);
    toggles->addWidget(m_lyricsButton, 0, Qt::AlignVCenter);
    layout->addLayout(toggles);
    return controls;
}

// Panels

void MiniPlayerView::toggleQueue()
{
    // Closing deletes the panel outright. A later open builds a new one, which loads the queue
    // afresh.
    if (m_queue) {
        delete m_queue;
        m_queue = nullptr;
    } else {
        // Opening the queue first closes the lyrics, so at most one panel is open. Clearing
        // m_showLyrics makes the lyrics toggle paint as closed.
        m_showLyrics = false;
        m_lyrics->hide();
        m_queue = new MiniQueuePanel(m_vm, this);
        // With the column as bar (0), queue divider (1), lyrics divider (2) and lyrics (3), the
        // queue lands at index 2, pushing the lyrics divider down to 3.
        m_column->insertWidget(m_column->indexOf(m_queueDivider) + 1, m_queue);
        m_queue->show();
    }
    updateToggles();
}

void MiniPlayerView::toggleLyrics()
{
    // When this opens the lyrics, any open queue panel is deleted first, so the two panels never
    // show together.
    m_showLyrics = !m_showLyrics;
    if (m_showLyrics && m_queue) {
        delete m_queue;
        m_queue = nullptr;
    }
    m_lyrics->setVisible(m_showLyrics);
    updateToggles();
    // Lyrics are fetched only when the panel opens. Closing the panel keeps what was already
    // found.
    if (m_showLyrics)
        m_lyrics->fetchLyrics();
}

void MiniPlayerView::updateToggles()
{
    // An open panel's toggle is painted white, a closed one secondary.
    const auto paint = [](SymbolButton *button, bool open) {
        if (open)
            button->setColor(QColor(Qt::white));
        else
            button->setColor(SystemColor::Secondary);
    };
    // showQueue() is true exactly while m_queue is non-null.
    paint(m_queueButton, showQueue());
    paint(m_lyricsButton, m_showLyrics);
    m_queueDivider->setVisible(showQueue());
    m_lyricsDivider->setVisible(m_showLyrics);
}

void MiniPlayerView::songChanged()
{
    // Lyrics are refetched only while the panel is open. A closed panel keeps its old lyrics until
    // toggleLyrics opens it and fetches again.
    if (m_showLyrics)
        m_lyrics->fetchLyrics();
}

// Following the player state

std::optional<QString> MiniPlayerView::coverFile() const
{
    // A stopped player whose title is "---" counts as having no song, which gives the placeholder.
    if (m_vm->nowPlaying()->state() == QLatin1String("stop") &&
        m_vm->nowPlaying()->currentTitle() == QLatin1String("---"))
        return std::nullopt;
    const std::optional<qint64> pos = m_vm->nowPlaying()->currentPos();
    if (!pos)
        return std::nullopt;
    // The entry is matched by its pos field, not by its index in the list. For example, a current
    // position of 4 finds the Track whose pos is 4, wherever that Track sits in the list.
    const QList<Track> queue = m_vm->queue()->playlist();
    const auto entry =
        std::find_if(queue.cbegin(), queue.cend(), [&](const Track &t) { return t.pos == *pos; });
    // No matching entry, or an entry with an empty file, gives no cover file and so the
    // placeholder.
    if (entry == queue.cend() || entry->file.isEmpty())
        return std::nullopt;
    return entry->file;
}

void MiniPlayerView::updateCover()
{
    // With no entry to show, the placeholder: a cover view of no file would search the top of the
    // music folder.
    const std::optional<QString> file = coverFile();
    if (file)
        m_coverView->setFile(*file);
    // With no file, setFile is not called. The cover view keeps its last file but stays hidden
    // behind the placeholder page.
    m_cover->setCurrentIndex(file ? 1 : 0);
}

void MiniPlayerView::updateTitles()
{
    m_title->setText(m_vm->nowPlaying()->currentTitle());
    const QString artist = m_vm->nowPlaying()->currentArtist();
    const QString album = m_vm->nowPlaying()->currentAlbum();
    m_artist->setText(artist);
    // Hiding an empty line lets the title column shrink rather than keep a blank row.
    m_artist->setVisible(!artist.isEmpty());
    m_album->setText(album);
    m_album->setVisible(!album.isEmpty());
}

QString MiniPlayerView::timeText() const
{
    // A duration that is not greater than zero has no length to show, so the text is empty.
    if (!(m_vm->nowPlaying()->duration() > 0))
        return {};
    return Text::durationText(m_vm->nowPlaying()->elapsed()) + QStringLiteral(" / ") +
           Text::durationText(m_vm->nowPlaying()->duration());
}

void MiniPlayerView::updateProgress()
{
    const double duration = m_vm->nowPlaying()->duration();
    // The bar and the time label hide together while the length is unknown, and their contents are
    // left untouched until the length is known again.
    const bool known = duration > 0;
    m_progress->setVisible(known);
    m_time->setVisible(known);
    if (!known)
        return;
    // For example, 30 s elapsed of a 120 s duration gives 0.25. A fraction that is non-finite or
    // not positive is sent as 0.
    const double fraction = m_vm->nowPlaying()->elapsed() / duration;
    m_progress->setFraction(std::isfinite(fraction) && fraction > 0 ? fraction : 0);
    m_time->setText(timeText());
}

void MiniPlayerView::updatePlayPause()
{
    // Only the "play" state shows the pause symbol. Any other state shows the play symbol.
    m_playPause->setSymbol(m_vm->nowPlaying()->state() == QLatin1String("play")
                               ? QStringLiteral("pause.fill")
                               : QStringLiteral("play.fill"));
}

void MiniPlayerView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Clipping to a rounded rectangle of radius 12 limits the material background to that shape.
    // The corners outside it stay unpainted, and the panel's translucent background leaves them
    // see-through.
    shape.addRoundedRect(QRectF(rect()), kViewRadius, kViewRadius);
    painter.setClipPath(shape);
    MaterialBackground::paint(painter, rect(), palette());
}
