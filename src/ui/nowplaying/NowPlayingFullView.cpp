/*
 * Shows the playing song full screen. The layout is a close row, mode tabs beside up to three
 * stream facts, a centre stack switching among lyrics, an artwork gallery and a visualizer, and a
 * bottom bar with progress, times, titles and transport buttons. The constructor builds every
 * part, fills it once from PlayerViewModel, then keeps it current through the model's signals.
 * Artwork runs on the work pool: the playing song's folder is scanned, then the current picture is
 * decoded together with backdrops sized to the view. Generation and request counters drop any
 * result that arrives after a newer one was asked for. paintEvent draws the sharp or blurred
 * backdrop of the current picture and cross-fades from the previous frame whenever the mode or the
 * picture changes.
 */
#include "ui/nowplaying/NowPlayingFullView.h"
#include "core/ReleaseOnPool.h"
#include "core/WorkPool.h"
#include "ui/kit/BareLayouts.h"

#include "core/Album.h"
#include "core/Text.h"
#include "player/PlayerViewModel.h"
#include "services/LyricsService.h"
#include "services/LyricsSync.h"
#include "ui/kit/ActivitySpinner.h"
#include "ui/kit/CapsuleProgressBar.h"
#include "ui/kit/CrossFade.h"
#include "ui/kit/ImageFill.h"
#include "ui/kit/OneLineLabel.h"
#include "ui/kit/ReturnPress.h"
#include "ui/kit/RoundedClip.h"
#include "ui/kit/SymbolButton.h"
#include "ui/kit/TextLabel.h"
#include "ui/kit/TickingLabel.h"
#include "ui/nowplaying/CircularVisualizerView.h"
#include "ui/nowplaying/GalleryImageView.h"
#include "ui/nowplaying/OscilloscopeView.h"
#include "ui/nowplaying/OverlayButton.h"
#include "ui/nowplaying/PlayingLyrics.h"
#include "ui/nowplaying/SpectrumAnalyzerView.h"
#include "ui/nowplaying/SyncedLyricsView.h"
#include "ui/nowplaying/WaveformView.h"

#include <QButtonGroup>
#include <QCoroFuture>
#include <QEasingCurve>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QtConcurrent>

#include <cmath>

namespace {

constexpr int kStandardMargin = 16;
constexpr int kLyricsImageMaxHeight = 400;
constexpr qreal kVisualizerCornerRadius = 12;

QColor white(qreal opacity)
{
    // Maps an opacity from 0 to 1 onto an alpha from 0 to 255, so 0.6 gives 153 and 0.15 gives 38.
    return QColor(255, 255, 255, qRound(255 * opacity));
}

TextLabel *whiteLabel(const QString &text, TextStyle style, TextStyles::FontOptions options, qreal opacity,
                      QWidget *parent, bool oneLine = false)
{
    // The label is created with the Primary system colour, but the fixed colour overrides it, so
    // it stays white at the given opacity whatever the palette.
    TextLabel *label = oneLine ? new OneLineLabel(text, style, options, SystemColor::Primary, parent)
                               : new TextLabel(text, style, options, SystemColor::Primary, parent);
    label->setFixedColor(white(opacity));
    return label;
}

QWidget *centred(QWidget *child)
{
    // The two equal stretches keep the child at the vertical middle of the page; AlignHCenter
    // keeps it at the horizontal middle.
    auto *page = new QWidget;
    auto *column = bareColumn(page);
    column->addStretch(1);
    column->addWidget(child, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

struct VisualizerChoice {
    VisualizerMode mode;
    const char *symbol;
    const char *name;
};
// setVizMode pairs m_vizButtons[i] with kVisualizers[i], and buildVisualizerCentre creates the
// buttons in this order, so the two must keep the same order.
constexpr VisualizerChoice kVisualizers[] = {
    {VisualizerMode::Oscilloscope, "waveform.path", "Oscilloscope"},
    {VisualizerMode::Spectrum, "chart.bar.fill", "Spectrum"},
    {VisualizerMode::Circular, "circle.circle", "Circular"},
};

} // namespace

// --- rules ---

QList<NowPlayingFullView::FullScreenMode> NowPlayingFullView::allModes()
{
    // This order is both the tab order and the page index in m_centre. The constructor adds the
    // pages as lyrics, artwork, visualizer, and setMode and updateCentre index m_tabs and m_centre
    // through this list.
    return {FullScreenMode::Lyrics, FullScreenMode::Artwork, FullScreenMode::Visualizer};
}

QString NowPlayingFullView::tabSymbol(FullScreenMode mode)
{
    switch (mode) {
    case FullScreenMode::Lyrics:
        return QStringLiteral("text.quote");
    case FullScreenMode::Artwork:
        return QStringLiteral("photo.on.rectangle");
    case FullScreenMode::Visualizer:
        return QStringLiteral("waveform.path.ecg");
    }
    // Reached only for a value outside the three enumerators; the tab then gets an empty symbol
    // name.
    return {};
}

NowPlayingFullView::LyricsCentre NowPlayingFullView::lyricsCentre(const LyricsState &lyrics, bool hasImage)
{
    // Priority is synced lines, then plain text, then the spinner while loading, then the picture,
    // else nothing. updateCentre uses the returned value as the page index in m_lyricsPages, whose
    // pages are added as synced, plain, loading, image, nothing.
    if (!lyrics.syncedLines.isEmpty())
        return LyricsCentre::Synced;
    if (lyrics.plainLyrics)
        return LyricsCentre::Plain;
    if (lyrics.loading)
        return LyricsCentre::Loading;
    return hasImage ? LyricsCentre::Image : LyricsCentre::Nothing;
}

void NowPlayingFullView::applyLyricsResult(LyricsState &lyrics, const std::optional<LyricsResult> &result)
{
    // Loading ends even when there is no result, so a failed lookup falls through to the picture
    // or to the empty page.
    lyrics.loading = false;
    if (!result)
        return;
    // Synced text that is absent or empty is not parsed, and syncedLines keeps what it already
    // holds.
    if (result->syncedLyrics && !result->syncedLyrics->isEmpty())
        lyrics.syncedLines = LyricsService::parseSyncedLyrics(*result->syncedLyrics);
    // Assigned even when absent, so a result without plain text clears it.
    lyrics.plainLyrics = result->plainLyrics;
}

NowPlayingFullView::Progress NowPlayingFullView::progressFor(const QList<float> &peaks, double duration)
{
    // Written as !(duration > 0) so that a NaN duration also counts as unknown, along with zero
    // and negative values.
    if (!(duration > 0))
        return Progress::Nothing;
    return peaks.isEmpty() ? Progress::Bar : Progress::Waveform;
}

QList<NowPlayingFullView::Fact> NowPlayingFullView::streamFacts(const QString &audioFormat,
                                                                const QString &bitrate,
                                                                std::optional<qint64> dynamicRange)
{
    QList<Fact> facts;
    if (!audioFormat.isEmpty())
        facts.append({audioFormat, false});
    // A bitrate of "0" is treated as absent; "320" becomes "320 kbps".
    if (!bitrate.isEmpty() && bitrate != QLatin1String("0"))
        facts.append({bitrate + QStringLiteral(" kbps"), false});
    // A dynamic range of 12 gives "DR12". The entry is marked with true, which sets it apart from
    // the other two.
    if (dynamicRange && *dynamicRange > 0)
        facts.append({QStringLiteral("DR") + QString::number(*dynamicRange), true});
    return facts;
}

QString NowPlayingFullView::subtitle(const QString &artist, const QString &album)
{
    return artist + QStringLiteral(" — ") + album;
}

QString NowPlayingFullView::formatTime(double seconds)
{
    return Text::durationText(seconds);
}

NowPlayingFullView::ArtworkSource NowPlayingFullView::defaultArtworkSource()
{
    ArtworkSource source;
    // Builds an Album only to reach allArtwork for that folder. scanFolder runs this on the work
    // pool, off the GUI thread.
    source.scan = [](const QString &folder) {
        Album album;
        album.folder = folder;
        return album.allArtwork();
    };
    source.decode = &FullScreenImage::decode;
    return source;
}

// --- the view ---

NowPlayingFullView::NowPlayingFullView(PlayerViewModel *vm, std::function<void()> onDismiss, QWidget *parent)
    : QWidget(parent), m_vm(vm), m_onDismiss(std::move(onDismiss)), m_source(defaultArtworkSource())
{
    setObjectName(QStringLiteral("nowPlayingFull"));
    // Text and symbols over the dark backdrop: a dark palette, so the kit's colours read as on black.
    QPalette dark = palette();
    dark.setColor(QPalette::Window, Qt::black);
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Text, Qt::white);
    setPalette(dark);
    setAutoFillBackground(false);

    // A song change arrives with the whole song and the queue it plays from: the look-ups pair the new
    // title with the new artist and the new queue position.
    m_lookup = PlayingLyrics::lookUp(vm, LyricsLookup::panelKeys(), this, &NowPlayingFullView::lookupStarted,
                                     &NowPlayingFullView::lookupFinished, PlayingLyrics::FollowSong::Yes);

    // m_fadeProgress is driven by this animation and read by paintEvent. When the fade ends, the
    // frame faded from is handed to releaseOnPool so the GUI thread does not free it.
    m_fade =
        newCrossFade(this, m_fadeProgress, [this] { releaseOnPool(std::exchange(m_fadeFrom, QImage())); });

    m_cycle = new QTimer(this);
    m_cycle->setObjectName(QStringLiteral("galleryCycle"));
    // The timer is started in showEvent and stopped in hideEvent, so the gallery only cycles while
    // the view is shown.
    m_cycle->setInterval(kCycleMillis);
    connect(m_cycle, &QTimer::timeout, this, &NowPlayingFullView::cycleTick);

    auto *column = bareColumn(this, 0);
    column->addWidget(buildCloseRow());
    column->addWidget(buildTopBar());
    column->addStretch(1);
    // The pages must be added in allModes() order, because updateCentre turns the mode's position
    // in that list into the page index.
    m_centre = new QStackedWidget(this);
    m_centre->setObjectName(QStringLiteral("centre"));
    m_centre->addWidget(buildLyricsCentre());
    m_centre->addWidget(buildArtworkCentre());
    m_centre->addWidget(buildVisualizerCentre());
    m_centre->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    column->addWidget(m_centre, 100);
    column->addStretch(1);
    column->addWidget(buildBottomBar());

    // These calls fill every label and page from the current state before any signal arrives. They
    // need the widgets built just above.
    updateFacts();
    updateProgress();
    updateTitles();
    updatePlayButton();
    updateCentre();

    connect(vm->nowPlaying(), &NowPlaying::audioFormatChanged, this, &NowPlayingFullView::updateFacts);
    connect(vm->nowPlaying(), &NowPlaying::bitrateChanged, this, &NowPlayingFullView::updateFacts);
    connect(vm->analysis(), &PlayerAnalysis::currentTrackDRChanged, this, &NowPlayingFullView::updateFacts);
    connect(vm->nowPlaying(), &NowPlaying::elapsedChanged, this, &NowPlayingFullView::updateProgress);
    connect(vm->nowPlaying(), &NowPlaying::durationChanged, this, &NowPlayingFullView::updateProgress);
    connect(vm->analysis(), &PlayerAnalysis::waveformPeaksChanged, this, &NowPlayingFullView::updateProgress);
    connect(vm->nowPlaying(), &NowPlaying::elapsedChanged, this, &NowPlayingFullView::updateCurrentLine);
    connect(vm->nowPlaying(), &NowPlaying::currentTitleChanged, this, &NowPlayingFullView::updateTitles);
    connect(vm->nowPlaying(), &NowPlaying::currentArtistChanged, this, &NowPlayingFullView::updateTitles);
    connect(vm->nowPlaying(), &NowPlaying::currentAlbumChanged, this, &NowPlayingFullView::updateTitles);
    connect(vm->nowPlaying(), &NowPlaying::stateChanged, this, &NowPlayingFullView::updatePlayButton);
    // A song change reloads artwork only after the first show; before that, showEvent does the
    // first load.
    connect(vm->nowPlaying(), &NowPlaying::songChanged, this, &NowPlayingFullView::playingSongChanged);
}

NowPlayingFullView::~NowPlayingFullView() = default;

QWidget *NowPlayingFullView::buildCloseRow()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(kStandardMargin, 8, kStandardMargin, 0);
    OverlayButton::Look look;
    look.font = TextStyles::font(TextStyle::Body, TextStyles::Bold);
    look.ink = Qt::white;
    look.fill = QColor(0, 0, 0, 153);
    look.padding = QMargins(10, 10, 10, 10);
    look.shape = OverlayButton::Shape::Circle;
    m_close = new OverlayButton(QStringLiteral("xmark"), {}, look, row);
    m_close->setObjectName(QStringLiteral("closeButton"));
    connect(m_close, &QAbstractButton::clicked, this, [this] {
        // The dismiss callback may be empty, in which case the close button does nothing.
        if (m_onDismiss)
            m_onDismiss();
    });
    layout->addWidget(m_close);
    layout->addStretch(1);
    return row;
}

QWidget *NowPlayingFullView::buildTopBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("topBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(kStandardMargin, 0, kStandardMargin, 0);
    row->addStretch(1);

    auto *tabs = new QHBoxLayout;
    tabs->setSpacing(2);
    auto *group = new QButtonGroup(bar);
    OverlayButton::Look look;
    look.font = TextStyles::font(TextStyle::Caption);
    look.ink = white(0.7);
    look.checkedFill = white(0.2);
    look.padding = QMargins(6, 6, 6, 6);
    look.cornerRadius = 4;
    // Tabs are appended in allModes() order, and setMode relies on that order to find which tab to
    // check.
    for (FullScreenMode mode : allModes()) {
        auto *tab = new OverlayButton(tabSymbol(mode), {}, look, bar);
        tab->setObjectName(QStringLiteral("tab-") + tabSymbol(mode));
        tab->setCheckable(true);
        ReturnPress::apply(tab);
        tab->setChecked(mode == m_mode);
        group->addButton(tab);
        // The button group is exclusive, so checking one tab unchecks the others; the click then
        // switches the centre page through setMode.
        connect(tab, &QAbstractButton::clicked, this, [this, mode] { setMode(mode); });
        tabs->addWidget(tab);
        m_tabs.append(tab);
    }
    row->addLayout(tabs);
    row->addStretch(1);

    auto *facts = new QVBoxLayout;
    facts->setSpacing(2);
    // Three fixed lines for format, bitrate and dynamic range. Only the third is bold, which is
    // why updateFacts keeps each fact on its own line rather than packing them.
    for (int line = 0; line < 3; ++line) {
        const TextStyles::FontOptions options = line == 2 ? TextStyles::Bold | TextStyles::Monospaced
                                                          : TextStyles::FontOptions(TextStyles::Monospaced);
        m_facts[line] = whiteLabel({}, TextStyle::Caption2, options, 0.5, bar);
        m_facts[line]->setObjectName(QStringLiteral("fact%1").arg(line));
        m_facts[line]->setAlignment(Qt::AlignRight);
        facts->addWidget(m_facts[line], 0, Qt::AlignRight);
    }
    row->addLayout(facts);
    return bar;
}

QWidget *NowPlayingFullView::buildLyricsCentre()
{
    m_lyricsPages = new QStackedWidget;
    m_lyricsPages->setObjectName(QStringLiteral("lyricsCentre"));

    m_synced = new SyncedLyricsView(SyncedLyricsView::fullScreenLook());
    m_synced->setObjectName(QStringLiteral("syncedLyrics"));
    m_lyricsPages->addWidget(m_synced);

    auto *plainScroll = new QScrollArea;
    plainScroll->setObjectName(QStringLiteral("plainLyrics"));
    plainScroll->setFrameShape(QFrame::NoFrame);
    plainScroll->setWidgetResizable(true);
    plainScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    plainScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    plainScroll->setAutoFillBackground(false);
    plainScroll->viewport()->setAutoFillBackground(false);
    // Created without a parent; setWidget below gives it to the scroll area.
    m_plain = whiteLabel({}, TextStyle::Title3, {}, 0.7, nullptr);
    m_plain->setObjectName(QStringLiteral("plainText"));
    m_plain->setWordWrap(true);
    m_plain->setTextFormat(Qt::PlainText);
    m_plain->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_plain->setContentsMargins(60, 40, 60, 40);
    m_plain->setAutoFillBackground(false);
    plainScroll->setWidget(m_plain);
    m_lyricsPages->addWidget(plainScroll);

    auto *spinner = new ActivitySpinner;
    spinner->setFixedSize(32, 32);
    QWidget *loading = centred(spinner);
    loading->setObjectName(QStringLiteral("loading"));
    m_lyricsPages->addWidget(loading);

    m_lyricsImage = new GalleryImageView;
    m_lyricsImage->setObjectName(QStringLiteral("lyricsImage"));
    m_lyricsImage->setMaxHeight(kLyricsImageMaxHeight);
    m_lyricsPages->addWidget(m_lyricsImage);

    auto *nothing = new QWidget;
    nothing->setObjectName(QStringLiteral("nothing"));
    m_lyricsPages->addWidget(nothing);
    return m_lyricsPages;
}

QWidget *NowPlayingFullView::buildArtworkCentre()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("artworkCentre"));
    auto *column = new QVBoxLayout(page);
    // The side margins subtract the shadow radius, so the picture's edge sits 40 px in while its
    // shadow still has room to draw.
    column->setContentsMargins(40 - GalleryImageView::kShadowRadius, 0, 40 - GalleryImageView::kShadowRadius,
                               0);
    column->setSpacing(12);
    m_galleryImage = new GalleryImageView(page);
    m_galleryImage->setObjectName(QStringLiteral("galleryImage"));
    column->addWidget(m_galleryImage, 1);

    m_galleryRow = new QWidget(page);
    m_galleryRow->setObjectName(QStringLiteral("galleryRow"));
    auto *row = bareRow(m_galleryRow, 16);
    row->addStretch(1);
    auto *previous =
        new SymbolButton(QStringLiteral("chevron.left.circle.fill"), TextStyle::Title2, m_galleryRow);
    previous->setObjectName(QStringLiteral("previousImage"));
    previous->setColor(white(0.6));
    connect(previous, &QAbstractButton::clicked, this, &NowPlayingFullView::prevImage);
    row->addWidget(previous);
    m_counter = whiteLabel({}, TextStyle::Caption, TextStyles::Monospaced, 0.6, m_galleryRow);
    m_counter->setObjectName(QStringLiteral("imageCounter"));
    row->addWidget(m_counter);
    auto *next =
        new SymbolButton(QStringLiteral("chevron.right.circle.fill"), TextStyle::Title2, m_galleryRow);
    next->setObjectName(QStringLiteral("nextImage"));
    next->setColor(white(0.6));
    connect(next, &QAbstractButton::clicked, this, &NowPlayingFullView::nextImage);
    row->addWidget(next);
    row->addStretch(1);
    column->addWidget(m_galleryRow);
    return page;
}

QWidget *NowPlayingFullView::buildVisualizerCentre()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("visualizerCentre"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(20, 0, 20, 0);
    column->setSpacing(12);

    auto *picker = new QHBoxLayout;
    picker->setSpacing(12);
    picker->addStretch(1);
    auto *group = new QButtonGroup(page);
    OverlayButton::Look look;
    look.font = TextStyles::font(TextStyle::Caption);
    look.ink = white(0.7);
    look.fill = white(0.05);
    look.checkedFill = white(0.2);
    look.padding = QMargins(10, 5, 10, 5);
    look.shape = OverlayButton::Shape::Capsule;
    for (const VisualizerChoice &choice : kVisualizers) {
        auto *button = new OverlayButton(QString::fromLatin1(choice.symbol), QString::fromLatin1(choice.name),
                                         look, page);
        button->setObjectName(QStringLiteral("viz-") + QString::fromLatin1(choice.name));
        button->setCheckable(true);
        button->setChecked(choice.mode == m_vizMode);
        group->addButton(button);
        // Copied out of the table entry so the lambda captures the value itself.
        const VisualizerMode mode = choice.mode;
        connect(button, &QAbstractButton::clicked, this, [this, mode] { setVizMode(mode); });
        picker->addWidget(button);
        m_vizButtons.append(button);
    }
    picker->addStretch(1);
    column->addLayout(picker);

    m_vizHolder = bareColumn();
    column->addLayout(m_vizHolder, 1);
    // makeVisualizer adds its view to m_vizHolder, so the holder must exist before this call.
    makeVisualizer();
    return page;
}

void NowPlayingFullView::makeVisualizer()
{
    // Deleting the previous view also takes it out of m_vizHolder's layout. On the first call
    // there is nothing to delete.
    delete m_visualizer;
    QWidget *view = nullptr;
    // Each of the three modes creates a view; view is dereferenced right after the switch.
    switch (m_vizMode) {
    case VisualizerMode::Oscilloscope:
        view = new OscilloscopeView(QColor(Qt::green), Qt::transparent);
        break;
    case VisualizerMode::Spectrum:
        view = new SpectrumAnalyzerView(64, QColor(Qt::cyan), Qt::transparent);
        break;
    case VisualizerMode::Circular:
        // The colour is taken from the view's own dark palette set in the constructor.
        view = new CircularVisualizerView(80, SystemColors::color(SystemColor::Purple, palette()));
        break;
    }
    view->setObjectName(QStringLiteral("visualizer"));
    view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    RoundedClip::apply(view, kVisualizerCornerRadius);
    m_vizHolder->addWidget(view);
    m_visualizer = view;
}

QWidget *NowPlayingFullView::buildBottomBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("bottomBar"));
    auto *column = new QVBoxLayout(bar);
    column->setContentsMargins(kStandardMargin, kStandardMargin, kStandardMargin, kStandardMargin);
    column->setSpacing(8);

    m_waveform = new WaveformView(bar);
    m_waveform->setObjectName(QStringLiteral("waveform"));
    // The waveform and the thin bar fill the same slot; updateProgress shows exactly one of them,
    // or neither when the duration is unknown.
    m_waveform->setFixedHeight(40);
    m_waveform->setPlayedColor(white(0.8));
    m_waveform->setUnplayedColor(white(0.15));
    column->addWidget(m_waveform);
    m_bar = new CapsuleProgressBar(white(0.7), bar);
    m_bar->setObjectName(QStringLiteral("progressBar"));
    m_bar->setTrackColor(white(0.15));
    m_bar->setFixedHeight(3);
    column->addWidget(m_bar);

    auto *times = new QHBoxLayout;
    m_elapsed = new TickingLabel(TextStyle::Caption2, TextStyles::Monospaced, SystemColor::Primary, bar);
    m_elapsed->label()->setFixedColor(white(0.4));
    m_elapsed->label()->setObjectName(QStringLiteral("elapsed"));
    m_duration = whiteLabel({}, TextStyle::Caption2, TextStyles::Monospaced, 0.4, bar);
    m_duration->setObjectName(QStringLiteral("duration"));
    times->addWidget(m_elapsed);
    times->addStretch(1);
    times->addWidget(m_duration);
    column->addLayout(times);

    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    m_title = whiteLabel({}, TextStyle::Title2, TextStyles::Bold, 1.0, bar, true);
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setAlignment(Qt::AlignHCenter);
    m_subtitle = whiteLabel({}, TextStyle::Subheadline, {}, 0.6, bar, true);
    m_subtitle->setObjectName(QStringLiteral("subtitle"));
    m_subtitle->setAlignment(Qt::AlignHCenter);
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    column->addLayout(titles);

    auto *transport = new QHBoxLayout;
    transport->setSpacing(24);
    transport->addStretch(1);
    auto *previous = new SymbolButton(QStringLiteral("backward.fill"), TextStyle::Title2, bar);
    previous->setObjectName(QStringLiteral("previousTrack"));
    previous->setColor(white(0.8));
    connect(previous, &QAbstractButton::clicked, this, [this] { m_vm->prev(); });
    m_playPause = new SymbolButton(QStringLiteral("play.fill"), TextStyle::Title, bar);
    m_playPause->setObjectName(QStringLiteral("playPause"));
    m_playPause->setColor(white(0.8));
    connect(m_playPause, &QAbstractButton::clicked, this, [this] { m_vm->togglePlayPause(); });
    auto *next = new SymbolButton(QStringLiteral("forward.fill"), TextStyle::Title2, bar);
    next->setObjectName(QStringLiteral("nextTrack"));
    next->setColor(white(0.8));
    connect(next, &QAbstractButton::clicked, this, [this] { m_vm->next(); });
    transport->addWidget(previous, 0, Qt::AlignVCenter);
    transport->addWidget(m_playPause, 0, Qt::AlignVCenter);
    transport->addWidget(next, 0, Qt::AlignVCenter);
    transport->addStretch(1);
    column->addLayout(transport);
    return bar;
}

// --- state ---

void NowPlayingFullView::setMode(FullScreenMode mode)
{
    if (mode == m_mode)
        return;
    // The frame on screen under the old mode is kept before the mode changes, so the fade runs
    // from it to the new mode's backdrop. Any earlier frame is released on the pool.
    releaseOnPool(std::exchange(m_fadeFrom, backdropFrame()));
    m_mode = mode;
    for (int i = 0; i < m_tabs.size(); ++i)
        m_tabs[i]->setChecked(allModes().at(i) == mode);
    updateCentre();
    startFade(kModeFadeMillis);
}

void NowPlayingFullView::setVizMode(VisualizerMode mode)
{
    // The checks are synced even when the mode does not change, so the buttons always agree with
    // m_vizMode.
    for (int i = 0; i < m_vizButtons.size(); ++i)
        m_vizButtons[i]->setChecked(kVisualizers[i].mode == mode);
    if (mode == m_vizMode)
        return;
    m_vizMode = mode;
    makeVisualizer();
}

std::optional<int> NowPlayingFullView::currentLineIndex() const
{
    return LyricsSync::currentLineIndex(m_lyrics.syncedLines, m_vm->nowPlaying()->elapsed());
}

void NowPlayingFullView::setCycleInterval(int millis)
{
    m_cycle->setInterval(millis);
}

bool NowPlayingFullView::isFading() const
{
    return m_fade->state() == QAbstractAnimation::Running;
}

void NowPlayingFullView::playingSongChanged()
{
    // Before the first show there is nothing to refresh: showEvent makes the first load itself.
    if (m_appeared)
        loadArtwork();
}

void NowPlayingFullView::loadArtwork()
{
    const QString file =
        ArtworkGallery::playingFile(m_vm->queue()->playlist(), m_vm->nowPlaying()->currentPos());
    // When the playing file cannot be found, the gallery keeps whatever it holds.
    if (file.isEmpty())
        return;
    const QString folder = ArtworkGallery::folderOf(file);
    // Each scan takes a new generation; applyScan shows only the one matching the latest.
    const quint64 generation = ++m_scanGeneration;
    scanFolder(folder, generation);
}

QCoro::Task<> NowPlayingFullView::scanFolder(QString folder, quint64 generation)
{
    // The view may be destroyed while the scan runs; the QPointer turns null then and the result
    // is dropped.
    QPointer<NowPlayingFullView> self(this);
    QFuture<QStringList> scanning = QtConcurrent::run(workPool(), m_source.scan, folder);
    const QStringList paths = co_await scanning;
    if (self)
        self->applyScan(generation, paths);
}

QCoro::Task<> NowPlayingFullView::decodeImage(QString path, quint64 request, QSize maxPixels, qreal ratio)
{
    QPointer<NowPlayingFullView> self(this);
    // The blur radius is scaled to device pixels, so a ratio of 2 doubles it.
    const qreal radius = kBlurRadius * ratio;
    // The size is taken when the decode starts. If the view is resized meanwhile, remakeBackdrops
    // in applyImage finds the mismatch and makes new backdrops.
    const QSize backdrop = backdropPixels();
    const qreal backdropRatio = devicePixelRatioF();
    // The backdrops are made with the decode, so showing the image costs the GUI thread nothing.
    auto decodeWithBackdrops = [decode = m_source.decode, path, maxPixels, radius, backdrop, backdropRatio] {
        std::optional<FullScreenImage> image = decode(path, maxPixels, radius);
        // A failed decode returns no image, and no backdrops are made for it.
        if (image)
            image->makeBackdrops(backdrop, backdropRatio);
        return image;
    };
    QFuture<std::optional<FullScreenImage>> decoding = QtConcurrent::run(workPool(), decodeWithBackdrops);
    std::optional<FullScreenImage> image = co_await decoding;
    if (self)
        self->applyImage(request, std::move(image));
}

QCoro::Task<> NowPlayingFullView::makeBackdrops(quint64 shown, FullScreenImage image)
{
    QPointer<NowPlayingFullView> self(this);
    const QSize pixels = backdropPixels();
    const qreal ratio = devicePixelRatioF();
    // The copy is moved into the lambda, and mutable lets makeBackdrops change it on the pool
    // thread before it is handed back.
    auto make = [image = std::move(image), pixels, ratio]() mutable {
        image.makeBackdrops(pixels, ratio);
        return image;
    };
    QFuture<FullScreenImage> making = QtConcurrent::run(workPool(), std::move(make));
    FullScreenImage made = co_await making;
    if (self)
        self->applyBackdrops(shown, std::move(made));
}

void NowPlayingFullView::applyScan(quint64 generation, const QStringList &paths)
{
    // A scan for an earlier song that ends after a later one began shows nothing.
    if (generation != m_scanGeneration) {
        Q_EMIT lateResultDropped();
        return;
    }
    m_gallery.setPaths(paths);
    updateGalleryRow();
    loadCurrentImage();
    Q_EMIT galleryLoaded();
}

void NowPlayingFullView::loadCurrentImage()
{
    // Every load takes a new request number, even for an empty gallery, so decodes still running
    // for earlier steps are dropped when they end.
    const quint64 request = ++m_imageRequest;
    if (m_gallery.isEmpty()) {
        // With no paths the picture is cleared at once, with no trip to the pool.
        applyImage(request, std::nullopt);
        return;
    }
    QScreen *shown = screen();
    const qreal ratio = shown ? shown->devicePixelRatio() : devicePixelRatioF();
    // The decode is capped at the screen's size in device pixels, so 1440 × 900 at a ratio of 2
    // gives 2880 × 1800. With no screen the cap is 1920 × 1080.
    const QSize maxPixels = shown ? (QSizeF(shown->size()) * ratio).toSize() : QSize(1920, 1080);
    decodeImage(m_gallery.currentPath(), request, maxPixels, ratio);
}

void NowPlayingFullView::applyImage(quint64 request, std::optional<FullScreenImage> image)
{
    // Only the decode of the last step shows: an earlier one that ends late is dropped.
    if (request != m_imageRequest) {
        Q_EMIT lateResultDropped();
        return;
    }
    // cycleTick compares this with m_imageRequest to see whether the last step's picture has
    // arrived.
    m_appliedRequest = request;
    // A picture the cycle stepped to shows for a whole interval, however long its decode took.
    if (request == m_cycledRequest && m_cycle->isActive())
        m_cycle->start();
    // The fade runs only if there was a picture before or there is one now, so going from no
    // picture to no picture stays still.
    const bool hadImage = m_currentImage.has_value();
    // A full-screen picture and its backdrops are megabytes each: the ones let go are freed off this thread.
    releaseOnPool(std::exchange(m_fadeFrom, backdropFrame()),
                  std::exchange(m_currentImage, std::move(image)));
    // The count marks which picture a backdrop job belongs to; applyBackdrops discards a job made
    // for an earlier picture.
    ++m_imageShown;
    // New backdrops are made only when the decoded ones do not match the view's current size in
    // pixels.
    remakeBackdrops();
    const QImage picture = m_currentImage ? m_currentImage->sharp : QImage();
    m_galleryImage->setImage(picture);
    m_lyricsImage->setImage(picture);
    updateCentre();
    if (hadImage || m_currentImage)
        startFade(kImageFadeMillis);
    Q_EMIT imageApplied();
}

void NowPlayingFullView::nextImage()
{
    // When the gallery cannot step, nothing reloads.
    if (!m_gallery.next())
        return;
    updateGalleryRow();
    loadCurrentImage();
}

void NowPlayingFullView::prevImage()
{
    if (!m_gallery.previous())
        return;
    updateGalleryRow();
    loadCurrentImage();
}

void NowPlayingFullView::cycleTick()
{
    // A step waits for the picture of the last one: stepping on would drop a decode slower than the
    // interval, and its picture would never show.
    if (m_appliedRequest != m_imageRequest)
        return;
    // The timer keeps ticking in the other modes, but it steps the gallery only in Artwork mode
    // and only when the gallery cycles.
    if (m_mode != FullScreenMode::Artwork || !m_gallery.cycles())
        return;
    nextImage();
    // Marks this request as the cycle's, so applyImage restarts the timer when its picture finally
    // shows.
    m_cycledRequest = m_imageRequest;
}

void NowPlayingFullView::fetchLyrics()
{
    m_lookup->fetchIfNeeded();
}

void NowPlayingFullView::lookupStarted()
{
    // The old song's lyrics are cleared at once, so they never show beside the new title while the
    // lookup runs.
    m_lyrics.beginLookup();
    m_synced->setLines({}, std::nullopt);
    m_plain->clear();
    updateCentre();
}

void NowPlayingFullView::lookupFinished(const std::optional<LyricsResult> &result)
{
    applyLyricsResult(m_lyrics, result);
    // The current line is worked out from the elapsed time at the moment the result arrives.
    m_synced->setLines(m_lyrics.syncedLines, currentLineIndex());
    m_plain->setText(m_lyrics.plainLyrics.value_or(QString()));
    updateCentre();
}

// --- what is shown ---

void NowPlayingFullView::updateFacts()
{
    const QList<Fact> facts = streamFacts(m_vm->nowPlaying()->audioFormat(), m_vm->nowPlaying()->bitrate(),
                                          m_vm->analysis()->currentTrackDR());
    // Each line keeps its own label (the DR line is bold); a missing line hides its label.
    const bool present[3] = {!m_vm->nowPlaying()->audioFormat().isEmpty(),
                             !m_vm->nowPlaying()->bitrate().isEmpty() &&
                                 m_vm->nowPlaying()->bitrate() != QLatin1String("0"),
                             m_vm->analysis()->currentTrackDR().value_or(0) > 0};
    qsizetype next = 0;
    for (int line = 0; line < 3; ++line) {
        m_facts[line]->setVisible(present[line]);
        m_facts[line]->setText(present[line] ? facts.at(next++).text : QString());
    }
}

void NowPlayingFullView::updateProgress()
{
    const double duration = m_vm->nowPlaying()->duration();
    // With an unknown duration the fraction is 0; 30 s of 120 s gives 0.25.
    const double fraction = duration > 0 ? m_vm->nowPlaying()->elapsed() / duration : 0;
    const Progress progress = progressFor(m_vm->analysis()->waveformPeaks(), duration);
    m_waveform->setVisible(progress == Progress::Waveform);
    m_bar->setVisible(progress == Progress::Bar);
    if (progress == Progress::Waveform) {
        // The peaks are handed over only while the waveform is shown.
        m_waveform->setPeaks(m_vm->analysis()->waveformPeaks());
        m_waveform->setProgress(fraction);
    }
    // The bar gets the fraction even while hidden, so it is current when it appears.
    m_bar->setFraction(fraction);
    m_elapsed->setText(formatTime(m_vm->nowPlaying()->elapsed()));
    m_duration->setText(formatTime(duration));
}

void NowPlayingFullView::updateTitles()
{
    m_title->setText(m_vm->nowPlaying()->currentTitle());
    m_subtitle->setText(subtitle(m_vm->nowPlaying()->currentArtist(), m_vm->nowPlaying()->currentAlbum()));
}

void NowPlayingFullView::updatePlayButton()
{
    // Any state other than "play", such as pause or stop, shows the play symbol.
    m_playPause->setSymbol(m_vm->nowPlaying()->state() == QLatin1String("play")
                               ? QStringLiteral("pause.fill")
                               : QStringLiteral("play.fill"));
}

void NowPlayingFullView::updateCentre()
{
    // The mode's position in allModes() is its page index in m_centre.
    m_centre->setCurrentIndex(int(allModes().indexOf(m_mode)));
    m_lyricsPages->setCurrentIndex(int(lyricsCentre(m_lyrics, m_currentImage.has_value())));
}

void NowPlayingFullView::updateGalleryRow()
{
    // The arrows and counter show only when the gallery cycles.
    m_galleryRow->setVisible(m_gallery.cycles());
    // The counter is 1-based: index 0 of 5 pictures reads "1 / 5".
    m_counter->setText(QStringLiteral("%1 / %2").arg(m_gallery.index() + 1).arg(m_gallery.size()));
}

void NowPlayingFullView::updateCurrentLine()
{
    // Without synced lines there is no line to follow, so the lyrics view is left alone.
    if (!m_lyrics.syncedLines.isEmpty())
        m_synced->setCurrentIndex(currentLineIndex());
}

// --- backdrop ---

QSize NowPlayingFullView::backdropPixels() const
{
    // The view's size in device pixels: 800 × 600 at a ratio of 2 gives 1600 × 1200.
    return (QSizeF(size()) * devicePixelRatioF()).toSize();
}

QImage NowPlayingFullView::backdropFrame() const
{
    if (!m_currentImage)
        return {};
    // Artwork mode uses the sharp backdrop; lyrics and visualizer use the blurred one.
    return m_mode == FullScreenMode::Artwork ? m_currentImage->sharpBackdrop
                                             : m_currentImage->blurredBackdrop;
}

void NowPlayingFullView::remakeBackdrops()
{
    // Only one backdrop job runs at a time. Nothing is done without a picture or when the
    // backdrops already match the view's size.
    if (m_backdropsPending || !m_currentImage || m_currentImage->backdropSize() == backdropPixels())
        return;
    m_backdropsPending = true;
    // Only the sharp and blurred pictures go to the job; the old backdrops are not copied.
    FullScreenImage pictures;
    pictures.sharp = m_currentImage->sharp;
    pictures.blurred = m_currentImage->blurred;
    makeBackdrops(m_imageShown, std::move(pictures));
}

void NowPlayingFullView::applyBackdrops(quint64 shown, FullScreenImage made)
{
    m_backdropsPending = false;
    // A job made for an earlier picture is dropped, and so is one that finishes after the picture
    // was cleared.
    if (shown == m_imageShown && m_currentImage) {
        m_currentImage->sharpBackdrop = std::move(made.sharpBackdrop);
        m_currentImage->blurredBackdrop = std::move(made.blurredBackdrop);
        update();
    }
    // Another image or another size may have come meanwhile.
    remakeBackdrops();
}

void NowPlayingFullView::startFade(int millis)
{
    // Stopping first lets a new fade cut into a running one. The progress is reset before the
    // start so the first frame still shows only the frame faded from.
    m_fade->stop();
    m_fade->setDuration(millis);
    m_fadeProgress = 0;
    m_fade->start();
    update();
}

void NowPlayingFullView::paintEvent(QPaintEvent *)
{
    // The backdrops are opaque, darkened and of the view's size: painting copies them (it scales one only
    // for the moment between a resize and its new backdrops). The copies of the whole view are most of
    // what a frame costs, so each pixel is written once, and twice only during a cross-fade.
    QPainter painter(this);
    const auto paintFrame = [this, &painter](const QImage &frame) {
        // With no picture the view is plain black.
        if (frame.isNull())
            painter.fillRect(rect(), Qt::black);
        else
            paintImage(painter, rect(), frame);
    };
    if (isFading()) {
        // During a fade the old frame is drawn fully, then the new one on top at the fade's
        // progress, from 0 to 1.
        paintFrame(m_fadeFrom);
        painter.setOpacity(m_fadeProgress);
    }
    paintFrame(backdropFrame());
}

void NowPlayingFullView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    remakeBackdrops();
}

void NowPlayingFullView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The cycle timer restarts on every show.
    m_cycle->start();
    // Artwork and lyrics are fetched only on the first show; later songs reach loadArtwork through
    // playingSongChanged.
    if (m_appeared)
        return;
    m_appeared = true;
    loadArtwork();
    fetchLyrics();
}

void NowPlayingFullView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // The gallery stops cycling while the view is hidden; showEvent starts it again.
    m_cycle->stop();
}
