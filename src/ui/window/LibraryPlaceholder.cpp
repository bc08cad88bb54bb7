#include "ui/window/LibraryPlaceholder.h"

#include "player/PlayerViewModel.h"
#include "ui/kit/ActivitySpinner.h"
#include "ui/kit/ProminentButton.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/kit/TextLabel.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

namespace {

TextLabel *centredLabel(TextStyle style, TextStyles::FontOptions options, SystemColor color, QWidget *parent)
{
    auto *label = new TextLabel({}, style, options, color, parent);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->hide();
    return label;
}

} // namespace

LibraryPlaceholder::LibraryPlaceholder(PlayerViewModel *vm, QWidget *parent)
    : QWidget(parent)
    , m_vm(vm)
{
    setObjectName(QStringLiteral("libraryPlaceholder"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 12, 24, 12);
    column->setSpacing(12);
    column->addStretch(1);

    auto *symbol = new SymbolLabel(QStringLiteral("music.note.house"), TextStyle::Body, this);
    symbol->setPointSize(48);
    symbol->setColor(SystemColor::Tertiary);
    column->addWidget(symbol, 0, Qt::AlignHCenter);

    // The spinner sits beside the button without moving it off the centre: a blank of its width on
    // the other side balances it.
    auto *buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(8);
    auto *balance = new QWidget(this);
    m_spinner = new ActivitySpinner(this);
    m_spinner->setObjectName(QStringLiteral("loadingSpinner"));
    balance->setFixedSize(m_spinner->sizeHint());
    m_load = new ProminentButton(tr("Load library"), QStringLiteral("arrow.down.circle"), this);
    connect(m_load, &QAbstractButton::clicked, this, &LibraryPlaceholder::loadRequested);
    buttonRow->addStretch(1);
    buttonRow->addWidget(balance);
    buttonRow->addWidget(m_load);
    buttonRow->addWidget(m_spinner);
    buttonRow->addStretch(1);
    QSizePolicy keepSpace = m_spinner->sizePolicy();
    keepSpace.setRetainSizeWhenHidden(true);
    m_spinner->setSizePolicy(keepSpace);
    column->addLayout(buttonRow);

    m_headline = centredLabel(TextStyle::Headline, {}, SystemColor::Primary, this);
    m_headline->setObjectName(QStringLiteral("placeholderHeadline"));
    m_message = centredLabel(TextStyle::Callout, {}, SystemColor::Secondary, this);
    m_message->setObjectName(QStringLiteral("placeholderMessage"));
    column->addWidget(m_headline);
    column->addWidget(m_message);
    m_settings = new QPushButton(tr("Settings\u2026"), this);
    m_settings->setObjectName(QStringLiteral("placeholderSettingsButton"));
    connect(m_settings, &QAbstractButton::clicked, this, &LibraryPlaceholder::settingsRequested);
    column->addWidget(m_settings, 0, Qt::AlignHCenter);
    column->addStretch(1);

    for (auto changed : {&PlayerViewModel::connectedChanged, &PlayerViewModel::errorChanged,
                         &PlayerViewModel::libraryLoadingChanged, &PlayerViewModel::libraryLoadedChanged})
        connect(m_vm, changed, this, &LibraryPlaceholder::follow);
    follow();
}

QString LibraryPlaceholder::headline() const
{
    return m_headline->isVisibleTo(this) ? m_headline->text() : QString();
}

QString LibraryPlaceholder::message() const
{
    return m_message->isVisibleTo(this) ? m_message->text() : QString();
}

bool LibraryPlaceholder::isLoading() const
{
    return !m_load->isEnabled();
}

QString LibraryPlaceholder::settingsFile()
{
    return QSettings().fileName();
}

void LibraryPlaceholder::follow()
{
    const QString server = QStringLiteral("%1:%2").arg(m_vm->mpd().host()).arg(m_vm->mpd().port());
    const bool loading = m_vm->libraryLoading();
    const bool unreachable = !m_vm->connected() && m_vm->error() == PlayerViewModel::noConnectionText();
    m_load->setEnabled(!loading);
    m_spinner->setVisible(loading);

    QString headline;
    QString message;
    if (loading) {
        message = tr("Reading the library from MPD at %1…").arg(server);
    } else if (unreachable) {
        headline = tr("MPD does not answer at %1").arg(server);
        message = tr("Start MPD there, or set its host and port in Settings (kept in %1) and start Quenlark "
                     "again. The library loads by itself as soon as MPD answers.")
                      .arg(settingsFile());
    } else if (m_vm->libraryLoaded()) {
        headline = tr("MPD's library at %1 has no songs").arg(server);
        message = tr("Add music to MPD's music folder and have MPD update its database: the library follows.");
    }
    m_headline->setText(headline);
    m_headline->setVisible(!headline.isEmpty());
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty());
    m_settings->setVisible(unreachable && !loading);
}
