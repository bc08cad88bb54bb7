/*
 * Groups the albums by label with LibraryModel::allLabels and turns those groups into model rows.
 */
#include "ui/browsers/LabelListModel.h"

#include "core/LibraryModel.h"

LabelListModel::Rows LabelListModel::build(const QList<Album> &albums)
{
    return rowsOf(LibraryModel::allLabels(albums));
}
