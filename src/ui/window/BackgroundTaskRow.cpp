/*
 * Lays out a task row: a fixed-width symbol, then a column holding the title with its spinner, a
 * status label and a progress bar. setActive drives the symbol colour and the spinner visibility
 * together. setProgress records the optional value, maps it onto the bar's integer range and hides
 * the bar when there is none. The constructor ends with both calls, so a new row starts inactive
 * and without a bar.
 */
#include "ui/window/BackgroundTaskRow.h"

#include "ui/kit/ActivitySpinner.h"
#include "ui/kit/BareLayouts.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/kit/TextLabel.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// QProgressBar takes integers, so a fraction from 0 to 1 is scaled onto 0 to 1000, giving steps of
// 0.1%.
constexpr int progressSteps = 1000;

} // namespace

BackgroundTaskRow::BackgroundTaskRow(const QString &icon, const QString &title, QWidget *parent)
    : QWidget(parent)
{
    auto *row = bareRow(this, 10);

    m_icon = new SymbolLabel(icon, TextStyle::Title3, this);
    m_icon->setObjectName(QStringLiteral("icon"));
    m_icon->setFixedWidth(24);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);

    auto *lines = bareColumn(2);
    auto *titleLine = bareRow(6);
    auto *titleLabel =
        new TextLabel(title, TextStyle::Callout, TextStyles::Medium, SystemColor::Primary, this);
    titleLabel->setObjectName(QStringLiteral("title"));
    titleLine->addWidget(titleLabel);
    m_spinner = new ActivitySpinner(this);
    m_spinner->setObjectName(QStringLiteral("spinner"));
    titleLine->addWidget(m_spinner);
    titleLine->addStretch(1);
    lines->addLayout(titleLine);

    m_status = new TextLabel({}, TextStyle::Caption, {}, SystemColor::Secondary, this);
    m_status->setObjectName(QStringLiteral("status"));
    lines->addWidget(m_status);

    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("progress"));
    m_bar->setRange(0, progressSteps);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(6);
    // The bar's own palette is copied and only its Highlight role is replaced with orange, so its
    // other roles keep their values.
    QPalette tint = m_bar->palette();
    tint.setColor(QPalette::Highlight, SystemColors::color(SystemColor::Orange, tint));
    m_bar->setPalette(tint);
    lines->addWidget(m_bar);
    // Stretch 1 gives the text column all the width left beside the 24 px symbol.
    row->addLayout(lines, 1);

    setActive(false);
    setProgress(std::nullopt);
}

QString BackgroundTaskRow::status() const
{
    return m_status->text();
}

void BackgroundTaskRow::setStatus(const QString &status)
{
    m_status->setText(status);
}

void BackgroundTaskRow::setActive(bool active)
{
    m_active = active;
    m_icon->setColor(active ? SystemColor::Orange : SystemColor::Secondary);
    m_spinner->setVisible(active);
}

void BackgroundTaskRow::setProgress(std::optional<double> progress)
{
    // The raw value is kept, even when out of range or not finite; only the bar sees the clamped
    // form.
    m_progress = progress;
    m_bar->setVisible(progress.has_value());
    // A NaN or infinite value leaves the bar showing its previous value. Finite values are
    // clamped, scaled and rounded: 0.4567 gives 457, 1.3 gives 1000 and -0.2 gives 0.
    if (progress && std::isfinite(*progress))
        m_bar->setValue(int(std::lround(std::clamp(*progress, 0.0, 1.0) * progressSteps)));
}
