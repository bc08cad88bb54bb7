/*
 * Builds a hidden warning strip (an orange mark, a wrapping, mouse-selectable message and a close
 * button) and shows it with the reason the preferences cannot be saved. Each notice reacts to the
 * shared preferencesNotSaved notification. At construction it also asks
 * SettingsFile::saveProblem(), but only while the file-wide `told` flag says no notice has been
 * shown yet in this run.
 */
#include "ui/window/PreferencesNotice.h"

#include "core/AppNotifications.h"
#include "core/SettingsFile.h"
#include "platform/SystemColors.h"
#include "ui/kit/BareLayouts.h"
#include "ui/kit/SymbolButton.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/kit/TextLabel.h"

#include <QPainter>

namespace {

// Whether a window has told the user yet (main windows live on the GUI thread only).
bool told = false;

} // namespace

PreferencesNotice::PreferencesNotice(QWidget *parent)
    : QFrame(parent), m_text(new TextLabel({}, TextStyle::Callout, {}, SystemColor::Primary))
{
    setObjectName(QStringLiteral("preferencesNotice"));
    auto *row = bareRow(this);
    row->setContentsMargins(12, 8, 8, 8);
    auto *mark = new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"), TextStyle::Callout);
    mark->setColor(SystemColor::Orange);
    row->addWidget(mark, 0, Qt::AlignTop);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(m_text, 1);
    auto *close = new SymbolButton(QStringLiteral("xmark.circle.fill"), TextStyle::Body);
    close->setObjectName(QStringLiteral("closeNotice"));
    close->setAccessibleName(tr("Close"));
    close->setToolTip(tr("Close"));
    row->addWidget(close, 0, Qt::AlignTop);
    // Closing only hides this strip. `told` stays set, so no window made later shows an earlier
    // problem again.
    connect(close, &QAbstractButton::clicked, this, &QWidget::hide);
    hide();

    connect(AppNotifications::shared(), &AppNotifications::preferencesNotSaved, this,
            &PreferencesNotice::tell);
    // `told` is set by tell() in any window. So only a window made before any notice was shown
    // picks up a problem met earlier; an empty problem string means there is none.
    if (!told) {
        const QString problem = SettingsFile::saveProblem();
        if (!problem.isEmpty())
            tell(problem);
    }
}

QString PreferencesNotice::text() const
{
    return m_text->text();
}

void PreferencesNotice::paintEvent(QPaintEvent *event)
{
    // The tint is drawn after QFrame's own painting: the palette's orange at 0.18 opacity over the
    // whole rect.
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.fillRect(rect(),
                     SystemColors::withOpacity(SystemColors::color(SystemColor::Orange, palette()), 0.18));
}

void PreferencesNotice::tell(const QString &reason)
{
    // Set before showing, so every PreferencesNotice made from now on skips the start-up check.
    told = true;
    m_text->setText(tr("Preferences cannot be saved: %1").arg(reason));
    show();
}
