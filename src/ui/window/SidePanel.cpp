/*
 * Sets up a hidden side panel with an empty column layout. Its width hints come from the
 * constructor: it asks for `width`, is capped at `width`, and may shrink to `minimumWidth`, while
 * heights follow the layout.
 */
#include "ui/window/SidePanel.h"

#include "ui/kit/BareLayouts.h"

SidePanel::SidePanel(const QString &name, int width, int minimumWidth, QWidget *parent)
    : QWidget(parent), m_width(width), m_minimumWidth(minimumWidth)
{
    setObjectName(name);
    setMaximumWidth(width);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    bareColumn(this);
    hide();
}

QSize SidePanel::sizeHint() const
{
    return QSize(m_width, QWidget::sizeHint().height());
}

QSize SidePanel::minimumSizeHint() const
{
    return QSize(m_minimumWidth, QWidget::minimumSizeHint().height());
}
