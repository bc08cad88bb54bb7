/*
 * Builds and drives the strip at the top of the main window. The constructor lays out the top row,
 * the position block, the transport row and the toggle row. It connects player-state signals to
 * update methods, each of which refreshes only its own element. It then runs every update once, so
 * the bar starts in step with the state the view model already holds. The updates only read the
 * view model and set texts, visibility and colours. The toggle buttons read and flip the window's
 * flags through their bindings, and the event filter turns left clicks on the cover or album into
 * the given callbacks.
 */
#include "ui/window/NowPlayingBar.h"

#include "audio/AudioQualityScore.h"
#include "core/Text.h"
#include "player/PlayerViewModel.h"
#include "ui/kit/BareLayouts.h"
#include "ui/kit/CoverView.h"
#include "ui/kit/DisplayRules.h"
#include "ui/kit/MaterialBackground.h"
#include "ui/kit/OneLineLabel.h"
#include "ui/kit/PointingHand.h"
#include "ui/kit/SymbolButton.h"
#include "ui/kit/TextLabel.h"
#include "ui/kit/ThemeManager.h"
#include "ui/kit/TickingLabel.h"
#include "ui/nowplaying/MiniPlayerWindowController.h"
#include "ui/nowplaying/SignalPathIndicator.h"
#include "ui/window/BackgroundTasksIndicator.h"
#include "ui/window/NowPlayingPosition.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// The cover host is fixed to this square, so replacing the cover view never resizes the row.
constexpr int coverSide = 48;
constexpr qreal coverCornerRadius = 6;

// Turns MPD's channel count into a word: "2" gives stereo, "1" gives mono, and any other count
// gets "ch" appended, so "6" reads "6ch".
QString channelWord(const QString &channels)
{
    if (channels == QLatin1String("2"))
        return QStringLiteral("stereo");
    if (channels == QLatin1String("1"))
        return QStringLiteral("mono");
    return channels + QStringLiteral("ch");
}

// Whole kilohertz drop the decimal and others keep one: 48000 gives "48kHz", 44100 gives
// "44.1kHz".
QString kilohertz(qint64 rate)
{
    const double khz = double(rate) / 1000.0;
    return std::trunc(khz) == khz ? QString::asprintf("%.0fkHz", khz) : QString::asprintf("%.1fkHz", khz);
}

// A click of the left button that ends over the widget.
bool isClick(QObject *watched, QEvent *event)
{
    // Acting on release rather than press, and only inside the widget, lets a drag off the cover
    // or album cancel the tap.
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    const auto *widget = qobject_cast<QWidget *>(watched);
    return mouse->button() == Qt::LeftButton && widget &&
           widget->rect().contains(mouse->position().toPoint());
}

// A hidden widget with this policy still takes its room in the layout, so rows do not collapse
// when a field empties.
void keepRoomWhenHidden(QWidget *widget)
{
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

} // namespace

NowPlayingBar::NowPlayingBar(PlayerViewModel *vm, Panels panels, std::function<void()> onTapCover,
                             std::function<void()> onTapAlbum, QWidget *parent)
    : QWidget(parent), m_vm(vm), m_panels(std::move(panels)), m_onTapCover(std::move(onTapCover)),
      m_onTapAlbum(std::move(onTapAlbum))
{
    setObjectName(QStringLiteral("nowPlayingBar"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 10, 16, 10);
    column->setSpacing(6);
    column->addWidget(buildTopRow());
    m_position = new NowPlayingPosition(vm, this);
    column->addWidget(m_position);
    column->addWidget(buildTransportRow(), 0, Qt::AlignHCenter);
    column->addSpacing(2);
    column->addWidget(buildToggleRow(), 0, Qt::AlignHCenter);

    // Artist and album share one update because the separator depends on the album. The format
    // also listens to the file because lossiness is judged from the file's extension.
    connect(vm->nowPlaying(), &NowPlaying::currentTitleChanged, this, &NowPlayingBar::updateTitle);
    connect(vm->nowPlaying(), &NowPlaying::currentArtistChanged, this, &NowPlayingBar::updateArtistLine);
    connect(vm->nowPlaying(), &NowPlaying::currentAlbumChanged, this, &NowPlayingBar::updateArtistLine);
    connect(vm->nowPlaying(), &NowPlaying::audioFormatChanged, this, &NowPlayingBar::updateAudioFormat);
    connect(vm->nowPlaying(), &NowPlaying::currentFileChanged, this, &NowPlayingBar::updateAudioFormat);
    connect(vm->nowPlaying(), &NowPlaying::bitrateChanged, this, &NowPlayingBar::updateBitrate);
    connect(vm->analysis(), &PlayerAnalysis::currentTrackDRChanged, this, &NowPlayingBar::updateDR);
    connect(vm->nowPlaying(), &NowPlaying::stateChanged, this, &NowPlayingBar::updatePlayPause);
    connect(vm->queue(), &PlayQueue::playlistChanged, this, &NowPlayingBar::updateQueueHelp);
    connect(vm->radio(), &PlayerRadio::radioEnabledChanged, this, &NowPlayingBar::updateRadio);
    // The cover depends on state, title and current position, and also on the queue (connected
    // below) because its file is looked up there.
    for (auto changed :
         {&NowPlaying::stateChanged, &NowPlaying::currentTitleChanged, &NowPlaying::currentPosChanged})
        connect(vm->nowPlaying(), changed, this, &NowPlayingBar::updateCover);
    connect(vm->queue(), &PlayQueue::playlistChanged, this, &NowPlayingBar::updateCover);
    connect(ThemeManager::shared(), &ThemeManager::currentChanged, this, &NowPlayingBar::updateToggles);

    // This first pass shows the state held before any signal fires. updateRadio and
    // updateMiniPlayer run inside updateToggles.
    updateCover();
    updateTitle();
    updateArtistLine();
    updateAudioFormat();
    updateBitrate();
    updateDR();
    updatePlayPause();
    updateQueueHelp();
    updateToggles();
}

// Layout

QWidget *NowPlayingBar::buildTopRow()
{
    auto *top = new QWidget(this);
    auto *layout = bareRow(12);
    top->setLayout(layout);

    m_coverHost = new QWidget(top);
    m_coverHost->setObjectName(QStringLiteral("cover"));
    m_coverHost->setFixedSize(coverSide, coverSide);
    bareColumn(m_coverHost);
    // bareColumn gives the host the layout that replaceCover adds the view to, so the host must
    // exist first.
    replaceCover();
    layout->addWidget(m_coverHost, 0, Qt::AlignTop);

    auto *texts = bareColumn(2);
    m_title = new OneLineLabel({}, TextStyle::Headline, {}, SystemColor::Primary, top);
    m_title->setObjectName(QStringLiteral("title"));
    texts->addWidget(m_title);
    auto *artistLine = bareRow(4);
    m_artist = new OneLineLabel({}, TextStyle::Caption, {}, SystemColor::Secondary, top);
    m_artist->setObjectName(QStringLiteral("artist"));
    m_albumSeparator =
        new TextLabel(QStringLiteral("\u2014"), TextStyle::Caption, {}, SystemColor::Tertiary, top);
    m_albumSeparator->setObjectName(QStringLiteral("albumSeparator"));
    m_album = new OneLineLabel({}, TextStyle::Caption, {}, SystemColor::Tertiary, top);
    m_album->setObjectName(QStringLiteral("album"));
    // The album is clickable only when a callback exists. The filter sends its clicks to
    // eventFilter.
    if (m_onTapAlbum) {
        PointingHand::apply(m_album);
        m_album->installEventFilter(this);
    }
    // The separator keeps its line's height while nothing plays and the whole line is hidden.
    keepRoomWhenHidden(m_albumSeparator);
    artistLine->addWidget(m_artist);
    artistLine->addWidget(m_albumSeparator);
    artistLine->addWidget(m_album);
    artistLine->addStretch(1);
    texts->addLayout(artistLine);
    layout->addLayout(texts, 1);
    layout->setAlignment(texts, Qt::AlignTop);

    auto *facts = bareColumn(2);
    m_audioFormat =
        new TextLabel({}, TextStyle::Caption, TextStyles::Monospaced, SystemColor::Secondary, top);
    m_audioFormat->setObjectName(QStringLiteral("audioFormat"));
    // The bitrate of a variable stream changes with most ticks.
    m_bitrate = new TickingLabel(TextStyle::Caption2, TextStyles::Monospaced, SystemColor::Tertiary, top);
    m_bitrate->label()->setObjectName(QStringLiteral("bitrate"));
    m_dr = new TextLabel({}, TextStyle::Caption2, TextStyles::Bold | TextStyles::Monospaced,
                         SystemColor::Primary, top);
    m_dr->setObjectName(QStringLiteral("dr"));
    // Each pair holds the widget placed in the column and the label to align. For the ticking
    // bitrate these differ, because its text lives in label().
    for (auto [fact, label] : {std::pair<QWidget *, TextLabel *>{m_audioFormat, m_audioFormat},
                               {m_bitrate, m_bitrate->label()},
                               {m_dr, m_dr}}) {
        // Facts come and go with the stream; their lines stay, so the bar's height does not change.
        keepRoomWhenHidden(fact);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        facts->addWidget(fact, 0, Qt::AlignRight);
    }
    facts->addStretch(1);
    layout->addLayout(facts);
    return top;
}

QWidget *NowPlayingBar::buildTransportRow()
{
    auto *transport = new QWidget(this);
    auto *layout = bareRow(20);
    transport->setLayout(layout);
    // Each call appends one button in call order, so the row reads previous, play/pause, stop,
    // next, with each click running its action in this bar's context.
    const auto add = [&](const char *name, const QString &symbol, auto action) {
        auto *button = new SymbolButton(symbol, TextStyle::Title3, transport);
        button->setObjectName(QLatin1String(name));
        connect(button, &QAbstractButton::clicked, this, action);
        layout->addWidget(button, 0, Qt::AlignVCenter);
        return button;
    };
    add("previous", QStringLiteral("backward.fill"), [this] { m_vm->prev(); });
    m_playPause = add("playPause", QStringLiteral("play.fill"), [this] { m_vm->togglePlayPause(); });
    // A fixed frame, so the row does not shift when the symbol changes.
    m_playPause->setFixedWidth(20);
    add("stop", QStringLiteral("stop.fill"), [this] { m_vm->stopPlayback(); });
    add("next", QStringLiteral("forward.fill"), [this] { m_vm->next(); });

    auto *signalPath = new SignalPathIndicator(true, transport);
    signalPath->setObjectName(QStringLiteral("signalPath"));
    signalPath->follow(m_vm);
    layout->addWidget(signalPath, 0, Qt::AlignVCenter);
    return transport;
}

SymbolButton *NowPlayingBar::toggleButton(const char *name, const QString &symbol, const QString &help,
                                          Binding flag)
{
    auto *button = new SymbolButton(symbol, TextStyle::Caption, this);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(help);
    // A binding that lacks either half leaves the flag alone. The colours are re-read anyway.
    connect(button, &QAbstractButton::clicked, this, [this, flag] {
        if (flag.get && flag.set)
            flag.set(!flag.get());
        updateToggles();
    });
    return button;
}

QWidget *NowPlayingBar::buildToggleRow()
{
    auto *toggles = new QWidget(this);
    auto *layout = bareRow(16);
    toggles->setLayout(layout);
    m_search =
        toggleButton("search", QStringLiteral("magnifyingglass"), QStringLiteral("Search"), m_panels.search);
    m_lyrics =
        toggleButton("lyrics", QStringLiteral("quote.bubble"), QStringLiteral("Lyrics"), m_panels.lyrics);
    // The tooltip starts at a count of 0. updateQueueHelp sets the real count at the end of the
    // constructor.
    m_queue = toggleButton("queue", QStringLiteral("list.bullet"), queueHelpText(0), m_panels.queue);
    m_visualizer = toggleButton("oscilloscope", QStringLiteral("waveform.path"),
                                QStringLiteral("Oscilloscope"), m_panels.visualizer);

    // Radio and mini player are not window flags. They toggle player or shared-controller state,
    // so they have their own slots and colouring.
    m_radio = new SymbolButton(QStringLiteral("antenna.radiowaves.left.and.right"), TextStyle::Caption, this);
    m_radio->setObjectName(QStringLiteral("radio"));
    connect(m_radio, &QAbstractButton::clicked, this, &NowPlayingBar::toggleRadio);

    m_miniPlayer = new SymbolButton(QStringLiteral("pip"), TextStyle::Caption, this);
    m_miniPlayer->setObjectName(QStringLiteral("miniPlayer"));
    m_miniPlayer->setToolTip(QStringLiteral("Mini Player"));
    connect(m_miniPlayer, &QAbstractButton::clicked, this, &NowPlayingBar::toggleMiniPlayer);
    // Whoever opens or closes the mini player, every bar's button follows.
    connect(MiniPlayerWindowController::shared(), &MiniPlayerWindowController::shownChanged, m_miniPlayer,
            [this] { updateMiniPlayer(); });

    m_backgroundTasks = new BackgroundTasksIndicator(m_vm, this);

    for (QWidget *button : std::initializer_list<QWidget *>{m_search, m_lyrics, m_queue, m_visualizer,
                                                            m_radio, m_miniPlayer, m_backgroundTasks})
        layout->addWidget(button, 0, Qt::AlignVCenter);
    return toggles;
}

void NowPlayingBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    MaterialBackground::paint(painter, rect(), palette());
}

bool NowPlayingBar::eventFilter(QObject *watched, QEvent *event)
{
    // Only clicks on the two watched widgets run callbacks. The event then goes to the base
    // filter, which does not consume it.
    if (isClick(watched, event)) {
        if (watched == m_cover && m_onTapCover)
            m_onTapCover();
        else if (watched == m_album && m_onTapAlbum)
            m_onTapAlbum();
    }
    return QWidget::eventFilter(watched, event);
}

// Texts

QString NowPlayingBar::formatAudio(const QString &format, bool lossyFile)
{
    // "44100:16:2" splits into rate, bits and channels and reads "44.1kHz/16bit stereo". Fewer
    // than two parts returns the text as given.
    const QStringList parts = format.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return format;
    const QString &rate = parts.at(0);
    // With two parts, the second is the channel count. With three, the channels are the third and
    // the bit depth is the second.
    const QString channels = channelWord(parts.size() == 2 ? parts.at(1) : parts.at(2));
    const QString bits = parts.size() == 2 || lossyFile ? QString() : parts.at(1);
    // This is checked before the integer parse, which would reject a DSD rate. "dsd64" keeps its
    // multiplier and becomes "DSD64 DoP stereo".
    if (rate.startsWith(QLatin1String("dsd")))
        return QStringLiteral("DSD") + rate.mid(3) + QStringLiteral(" DoP ") + channels;
    const std::optional<qint64> hertz = Text::toInt64(rate);
    // A rate that does not parse as an integer returns the whole text unchanged.
    if (!hertz)
        return format;
    // A two-part format, or a lossy file, drops the bits: "48000:24:2" for a lossy file gives
    // "48kHz stereo".
    if (bits.isEmpty())
        return kilohertz(*hertz) + QLatin1Char(' ') + channels;
    return kilohertz(*hertz) + QLatin1Char('/') + bits + QStringLiteral("bit ") + channels;
}

QString NowPlayingBar::queueHelpText(qsizetype count)
{
    return QStringLiteral("Play queue (%1 tracks)").arg(count);
}

// Following the player state

void NowPlayingBar::replaceCover()
{
    // On the first call m_cover is null and the delete does nothing. The fresh view gets the same
    // settings and click filter, because eventFilter compares against m_cover.
    delete m_cover;
    m_cover = new CoverView({}, m_coverHost);
    m_cover->setObjectName(QStringLiteral("coverView"));
    m_cover->setCornerRadius(coverCornerRadius);
    PointingHand::apply(m_cover);
    m_cover->installEventFilter(this);
    m_coverHost->layout()->addWidget(m_cover);
}

void NowPlayingBar::updateCover()
{
    // Nothing at all to show: the placeholder, and the next song starts without the last one's cover.
    if (m_vm->nowPlaying()->state() == QLatin1String("stop") &&
        m_vm->nowPlaying()->currentTitle() == QLatin1String("---")) {
        // The flag limits the replacement to once per stop, not once for every signal while
        // stopped.
        if (m_coverShowsSong)
            replaceCover();
        m_coverShowsSong = false;
        return;
    }
    // The cover follows the queue entry at the current position.
    QString file;
    // The entry is matched by its pos field, not by list index. With no current position or no
    // match, an empty file goes to the view.
    if (const std::optional<qint64> pos = m_vm->nowPlaying()->currentPos()) {
        const QList<Track> queue = m_vm->queue()->playlist();
        const auto entry =
            std::find_if(queue.cbegin(), queue.cend(), [&](const Track &t) { return t.pos == *pos; });
        if (entry != queue.cend())
            file = entry->file;
    }
    m_cover->setFile(file);
    m_coverShowsSong = true;
}

void NowPlayingBar::updateTitle()
{
    m_title->setText(m_vm->nowPlaying()->currentTitle());
}

void NowPlayingBar::updateArtistLine()
{
    const QString artist = m_vm->nowPlaying()->currentArtist();
    const QString album = m_vm->nowPlaying()->currentAlbum();
    m_artist->setText(artist);
    // Empty fields are hidden. The separator follows only the album, so an artist without an album
    // shows no dash.
    m_artist->setVisible(!artist.isEmpty());
    m_album->setText(album);
    m_album->setVisible(!album.isEmpty());
    m_albumSeparator->setVisible(!album.isEmpty());
}

void NowPlayingBar::updateAudioFormat()
{
    const QString format = m_vm->nowPlaying()->audioFormat();
    const QString file = m_vm->nowPlaying()->currentFile();
    // The extension counts only if the last dot comes after the last slash. "/x/song.mp3" gives
    // "mp3", while "/a.b/track" gives none. With no dot, dot is -1 and is never greater, so there
    // is no extension.
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot > file.lastIndexOf(QLatin1Char('/')) ? file.mid(dot + 1) : QString();
    const bool lossy = !extension.isEmpty() && AudioQualityScore::isLossyFormat(extension);
    m_audioFormat->setText(format.isEmpty() ? QString() : formatAudio(format, lossy));
    m_audioFormat->setVisible(!format.isEmpty());
}

void NowPlayingBar::updateBitrate()
{
    const QString bitrate = m_vm->nowPlaying()->bitrate();
    // A bitrate of "0" counts as absent, so the label hides instead of reading "0 kbps".
    const bool shown = !bitrate.isEmpty() && bitrate != QLatin1String("0");
    m_bitrate->setText(shown ? bitrate + QStringLiteral(" kbps") : QString());
    m_bitrate->setVisible(shown);
}

void NowPlayingBar::updateDR()
{
    const std::optional<qint64> dr = m_vm->analysis()->currentTrackDR();
    // No DR, or a DR of 0 or less, hides the badge. Text and colour are set only when the badge is
    // shown. The value is clamped to int before the display rules see it.
    const bool shown = dr && *dr > 0;
    if (shown) {
        const int value = int(std::min<qint64>(*dr, std::numeric_limits<int>::max()));
        m_dr->setText(DisplayRules::drBadgeText(value));
        m_dr->setColor(DisplayRules::drColor(value));
    }
    m_dr->setVisible(shown);
}

void NowPlayingBar::updatePlayPause()
{
    // Only the state "play" shows pause. "pause", "stop" and any other state show play.
    m_playPause->setSymbol(m_vm->nowPlaying()->state() == QLatin1String("play")
                               ? QStringLiteral("pause.fill")
                               : QStringLiteral("play.fill"));
}

void NowPlayingBar::updateQueueHelp()
{
    m_queue->setToolTip(queueHelpText(m_vm->queue()->playlist().size()));
}

void NowPlayingBar::updateToggles()
{
    // An active panel takes the theme's accent. An inactive one, or one without a getter, takes
    // the secondary colour. Radio and mini player are repainted here too, so a theme change
    // reaches them.
    const QColor accent = ThemeManager::shared()->current().accent;
    const auto paint = [&](SymbolButton *button, const Binding &flag) {
        if (flag.get && flag.get())
            button->setColor(accent);
        else
            button->setColor(SystemColor::Secondary);
    };
    paint(m_search, m_panels.search);
    paint(m_lyrics, m_panels.lyrics);
    paint(m_queue, m_panels.queue);
    paint(m_visualizer, m_panels.visualizer);
    updateRadio();
    updateMiniPlayer();
}

void NowPlayingBar::updateRadio()
{
    const bool on = m_vm->radio()->radioEnabled();
    // When radio is on it is green rather than the accent, and its tooltip says what a click will
    // do.
    m_radio->setColor(on ? SystemColor::Green : SystemColor::Secondary);
    m_radio->setToolTip(on ? QStringLiteral("Radio active \u2014 click to disable")
                           : QStringLiteral("Start radio based on current track"));
}

void NowPlayingBar::updateMiniPlayer()
{
    if (MiniPlayerWindowController::shared()->isShown())
        m_miniPlayer->setColor(ThemeManager::shared()->current().accent);
    else
        m_miniPlayer->setColor(SystemColor::Secondary);
}

// Actions

void NowPlayingBar::toggleRadio()
{
    // The choice follows the current radio flag. The button's colour changes through
    // radioEnabledChanged, not through this call.
    if (m_vm->radio()->radioEnabled())
        m_vm->stopRadio();
    else
        m_vm->startRadioFromCurrent();
}

void NowPlayingBar::toggleMiniPlayer()
{
    // The button repaints at once. The shownChanged connection also repaints the buttons of every
    // other bar.
    MiniPlayerWindowController::shared()->toggle(m_vm);
    updateMiniPlayer();
}
