/*
 * Builds the two layouts that the search result rows share.
 */
#include "ui/search/SearchRowLayout.h"

#include "ui/kit/BareLayouts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace SearchRowLayout {

QHBoxLayout *row(QWidget *owner)
{
    // Passing the owner installs this layout as the owner's layout.
    auto *layout = new QHBoxLayout(owner);
    layout->setContentsMargins(kPadding, kVerticalPadding, kPadding, kVerticalPadding);
    layout->setSpacing(kSpacing);
    return layout;
}

QVBoxLayout *texts(QWidget *first, QWidget *second)
{
    // Texts in the column are 1 px apart.
    auto *column = bareColumn(1);
    column->addWidget(first);
    column->addWidget(second);
    return column;
}

} // namespace SearchRowLayout
