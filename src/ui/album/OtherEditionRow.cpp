/*
 * Builds a row for another edition of the album. A wide button holds a stack with the cover or a
 * placeholder, the title, and a line of details: format pill, date, DR badge and track count. An
 * ellipsis menu button is overlaid at the button's trailing edge in the same grid cell. One menu
 * opens from both the ellipsis and the button's context menu. updateMenu runs before each showing,
 * so the analysis entries follow the current settings. m_details records the detail texts in the
 * order they are added.
 */
#include "ui/album/OtherEditionRow.h"

#include "core/AppSettings.h"
#include "platform/ApplicationLauncher.h"
#include "platform/Symbols.h"
#include "platform/TextStyles.h"
#include "ui/kit/BareLayouts.h"
#include "ui/kit/ChipLabel.h"
#include "ui/kit/CoverPlaceholder.h"
#include "ui/kit/DisplayRules.h"
#include "ui/kit/OneLineLabel.h"
#include "ui/kit/PlainButton.h"
#include "ui/kit/PointingHand.h"
#include "ui/kit/QueueRequests.h"
#include "ui/kit/TextLabel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The small caption-2 label used for each detail on the second line, set to plain text so a date
// or count is never read as rich text.
TextLabel *detail(const QString &text, TextStyles::FontOptions options, SystemColor color, QWidget *parent)
{
    auto *label = new TextLabel(text, TextStyle::Caption2, options, color, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

OtherEditionRow::OtherEditionRow(const Album &edition, Actions actions, QWidget *parent)
    : QWidget(parent), m_edition(edition), m_actions(std::move(actions))
{
    // The object name carries the edition id, so each row in a list has its own name.
    setObjectName(QStringLiteral("edition:") + edition.id);
    auto *cell = new QGridLayout(this);
    cell->setContentsMargins(0, 0, 0, 0);

    m_button = new PlainButton(this);
    m_button->setObjectName(QStringLiteral("editionButton"));
    m_button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_button->setPadding(8, 8);
    // The background is the quaternary colour at half its opacity, with 8 px corners.
    m_button->setBackground(SystemColors::withOpacity(SystemColors::color(SystemColor::Quaternary), 0.5), 8);
    m_button->labelRow()->setSpacing(10);
    connect(m_button, &QAbstractButton::clicked, this, &OtherEditionRow::clicked);

    auto *coverBox = new QWidget(m_button);
    coverBox->setFixedSize(kCoverSide, kCoverSide);
    // The placeholder is added first (index 0) and the cover label second; setCover depends on
    // this order.
    m_coverStack = new QStackedLayout(coverBox);
    auto *placeholder = new CoverPlaceholderView(kCoverCornerRadius, TextStyle::Caption2, coverBox);
    m_cover = new QLabel(coverBox);
    m_cover->setObjectName(QStringLiteral("editionCover"));
    m_coverStack->addWidget(placeholder);
    m_coverStack->addWidget(m_cover);
    m_button->addLabelWidget(coverBox);

    auto *texts = new QWidget(m_button);
    auto *column = bareColumn(texts, 2);
    auto *title = new OneLineLabel(edition.title, TextStyle::Callout, {}, SystemColor::Primary, texts);
    title->setObjectName(QStringLiteral("editionTitle"));
    title->setTextFormat(Qt::PlainText);
    column->addWidget(title);
    auto *line = new QHBoxLayout;
    line->setSpacing(6);
    const QString format = edition.format();
    if (!format.isEmpty()) {
        // The format pill uses a monospaced bold caption-2 font in blue.
        ChipLabel::Look look{TextStyles::font(TextStyle::Caption2, TextStyles::Monospaced | TextStyles::Bold),
                             SystemColor::Blue,
                             0.15,
                             5,
                             1,
                             3};
        auto *pill = new ChipLabel(format, look, texts);
        pill->setObjectName(QStringLiteral("editionFormat"));
        line->addWidget(pill, 0, Qt::AlignVCenter);
        m_details << format;
    }
    if (!edition.date.isEmpty()) {
        line->addWidget(detail(edition.date, {}, SystemColor::Tertiary, texts), 0, Qt::AlignVCenter);
        m_details << edition.date;
    }
    // A DR badge appears only when the average is at least 1, and the value is truncated. A
    // missing average or 0.5 shows no badge, and 9.9 shows as 9.
    if (edition.avgDR && *edition.avgDR >= 1) {
        const int dr = int(*edition.avgDR);
        line->addWidget(detail(DisplayRules::drBadgeText(dr), TextStyles::Bold | TextStyles::Monospaced,
                               DisplayRules::drColor(dr), texts),
                        0, Qt::AlignVCenter);
        m_details << DisplayRules::drBadgeText(dr);
    }
    // The track count is always shown, even "0 tracks".
    const QString tracks = QStringLiteral("%1 tracks").arg(edition.tracks.size());
    line->addWidget(detail(tracks, {}, SystemColor::Tertiary, texts), 0, Qt::AlignVCenter);
    m_details << tracks;
    line->addStretch(1);
    column->addLayout(line);
    m_button->addLabelWidget(texts);
    m_button->labelRow()->setStretchFactor(texts, 1);
    cell->addWidget(m_button, 0, 0);

    m_menuButton = new QToolButton(this);
    m_menuButton->setObjectName(QStringLiteral("editionMenu"));
    m_menuButton->setIcon(Symbols::icon(QStringLiteral("ellipsis.circle"), SystemColor::Secondary));
    // The icon's side matches the line height of the Title3 font.
    const int side = QFontMetrics(TextStyles::font(TextStyle::Title3)).height();
    m_menuButton->setIconSize(QSize(side, side));
    m_menuButton->setAutoRaise(true);
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    // The stylesheet hides the drop-down arrow that an InstantPopup button would otherwise draw.
    m_menuButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    m_menuButton->setToolTip(QStringLiteral("More"));
    // Tab focus only, so clicking the ellipsis does not take focus.
    m_menuButton->setFocusPolicy(Qt::TabFocus);
    m_menuButton->installEventFilter(this);
    PointingHand::apply(m_menuButton);
    auto *trailing = new QHBoxLayout;
    trailing->setContentsMargins(0, 0, 8, 0);
    trailing->addStretch(1);
    trailing->addWidget(m_menuButton, 0, Qt::AlignVCenter);
    // Adding the trailing layout to the same cell (0,0) overlays the menu button on the row
    // button's right, 8 px in. raise() keeps it on top so it gets the clicks.
    cell->addLayout(trailing, 0, 0);
    m_menuButton->raise();

    buildMenu();
    m_menuButton->setMenu(m_menu);
    m_button->setContextMenuPolicy(Qt::CustomContextMenu);
    // A right-click goes through menu(), which refreshes the entries before popping up at the
    // click point.
    connect(m_button, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { menu()->popup(m_button->mapToGlobal(at)); });
}

bool OtherEditionRow::eventFilter(QObject *watched, QEvent *event)
{
    // The button opens its menu on Space by itself; Enter does the same.
    if (watched == m_menuButton && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_menuButton->showMenu();
            // Returning true consumes the key, so the button does not handle it a second time.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void OtherEditionRow::buildMenu()
{
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("editionMenu"));
    // Play is offered only when the edition has tracks, because it plays the first track's file.
    if (!m_edition.tracks.isEmpty()) {
        m_menu->addAction(Symbols::icon(QStringLiteral("play.fill")), QStringLiteral("Play"), this,
                          [this] { QueueRequests::playFile(this, m_edition.tracks.first().file); });
    }
    m_menu->addAction(Symbols::icon(QStringLiteral("text.badge.plus")), QStringLiteral("Add to queue"), this,
                      [this] {
                          // Collects every track file in order; an edition with no tracks passes
                          // an empty list.
                          QStringList files;
                          files.reserve(m_edition.tracks.size());
                          for (const Track &track : std::as_const(m_edition.tracks))
                              files.append(track.file);
                          QueueRequests::enqueueFiles(this, files);
                      });
    m_analysisSeparator = m_menu->addSeparator();
    // The text starts empty; updateMenu fills it with the configured program's name.
    m_analyze = m_menu->addAction(Symbols::icon(QStringLiteral("waveform.badge.magnifyingglass")), QString(),
                                  this, [this] { m_actions.onAnalyze(); });
    m_compare =
        m_menu->addAction(Symbols::icon(QStringLiteral("arrow.left.arrow.right")),
                          QStringLiteral("Compare with current"), this, [this] { m_actions.onCompare(); });
    // Refreshing on aboutToShow lets the ellipsis button's own popup pick up a change of settings
    // as well.
    connect(m_menu, &QMenu::aboutToShow, this, &OtherEditionRow::updateMenu);
    updateMenu();
}

void OtherEditionRow::updateMenu()
{
    const QString program = AppSettings::shared()->analysisApplication();
    const bool analysis = !program.isEmpty();
    m_analyze->setText(QStringLiteral("Analyze in %1").arg(ApplicationLauncher::programName(program)));
    // The separator, Analyze and Compare entries are shown only while an analysis program is set;
    // the Analyze text is updated even when it is hidden.
    for (QAction *action : {m_analysisSeparator, m_analyze, m_compare})
        action->setVisible(analysis);
}

QMenu *OtherEditionRow::menu()
{
    updateMenu();
    return m_menu;
}

void OtherEditionRow::setCover(const QPixmap &cover)
{
    m_cover->setPixmap(cover);
    // A null pixmap switches back to the placeholder, so setCover(QPixmap()) clears the cover.
    m_coverStack->setCurrentWidget(cover.isNull() ? m_coverStack->widget(0) : m_cover);
}

bool OtherEditionRow::hasCover() const
{
    // True only while the cover label is the stack's current page.
    return m_coverStack->currentWidget() == m_cover;
}

QStringList OtherEditionRow::detailTexts() const
{
    return m_details;
}
