/*
 * A plain horizontal line in the palette's Mid role, optionally wrapped in a box that indents it.
 */
#include "ui/kit/Divider.h"

#include <QHBoxLayout>

Divider::Divider(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::HLine);
    setFrameShadow(QFrame::Plain);
    setForegroundRole(QPalette::Mid);
}

QWidget *Divider::indented(int indent, QWidget *parent)
{
    auto *holder = new QWidget(parent);
    auto *row = new QHBoxLayout(holder);
    // Only the left margin is set; the other three are zero.
    row->setContentsMargins(indent, 0, 0, 0);
    row->addWidget(new Divider(holder));
    return holder;
}
