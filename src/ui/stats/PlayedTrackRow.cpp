#include "ui/stats/PlayedTrackRow.h"

#include "ui/kit/OneLineLabel.h"
#include "ui/kit/PointingHand.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

PlayedTrackRow::PlayedTrackRow(const QString &file, const QString &title, const QString &artist,
                               const QString &album, std::function<void(const QString &)> onClick, QWidget *parent)
    : QWidget(parent), m_file(file), m_onClick(std::move(onClick))
{
    setObjectName(QStringLiteral("trackRow"));
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(12);

    m_titleColumn = new QWidget(this);
    m_titleColumn->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *column = new QVBoxLayout(m_titleColumn);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *titleLabel = new OneLineLabel(title, TextStyle::Callout, {}, SystemColor::Primary, m_titleColumn);
    titleLabel->setObjectName(QStringLiteral("rowTitle"));
    column->addWidget(titleLabel);
    auto *detail = new OneLineLabel(artist + QStringLiteral(" \u2014 ") + album, TextStyle::Caption2, {},
                                    SystemColor::Secondary, m_titleColumn);
    detail->setObjectName(QStringLiteral("rowDetail"));
    column->addWidget(detail);
    m_row->addWidget(m_titleColumn, 0, Qt::AlignVCenter);
    PointingHand::apply(this);
}

int PlayedTrackRow::titleIndex() const
{
    return m_row->indexOf(m_titleColumn);
}

void PlayedTrackRow::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void PlayedTrackRow::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (click && m_onClick)
        m_onClick(m_file);
}
