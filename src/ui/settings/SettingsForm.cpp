/*
 * Provides the scrolling grouped form that settings tabs are built on, and the wrapping caption
 * label they share. The constructor gives the scroll area a content column that ends in a stretch.
 * addSection builds each titled, framed section and inserts it just before that stretch, so
 * sections stack top to bottom in call order.
 */
#include "ui/settings/SettingsForm.h"

#include "ui/kit/BareLayouts.h"
#include "ui/kit/TextLabel.h"

#include <QFrame>
#include <QVBoxLayout>

SettingsForm::SettingsForm(QWidget *parent) : QScrollArea(parent)
{
    // The content follows the viewport's width. With the horizontal bar turned off, wide rows must
    // fit or wrap rather than scroll sideways.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    m_sections = new QVBoxLayout(content);
    m_sections->setSpacing(16);
    // The trailing stretch takes the spare height, which keeps the sections packed at the top.
    m_sections->addStretch(1);
    setWidget(content);
}

QVBoxLayout *SettingsForm::addSection(const QString &title, const QString &name)
{
    auto *box = new QWidget;
    box->setObjectName(name);
    auto *outer = bareColumn(box, 4);
    // An empty title gives a section with no headline, only the framed box.
    if (!title.isEmpty())
        outer->addWidget(new TextLabel(title, TextStyle::Headline, {}, SystemColor::Secondary));
    auto *frame = new QFrame;
    frame->setFrameShape(QFrame::StyledPanel);
    auto *rows = new QVBoxLayout(frame);
    rows->setSpacing(8);
    outer->addWidget(frame);
    // Sections go above the closing stretch.
    m_sections->insertWidget(m_sections->count() - 1, box);
    return rows;
}

TextLabel *SettingsForm::caption(const QString &text, SystemColor color, const QString &name)
{
    auto *label = new TextLabel(text, TextStyle::Caption, {}, color);
    label->setWordWrap(true);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}
