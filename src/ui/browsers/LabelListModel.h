#pragma once

#include "ui/browsers/AlbumGroupListModel.h"

// The rows of the label list: the library's record labels.
class LabelListModel : public AlbumGroupListModel<LabelInfo> {
public:
    // The rows of a library's albums with their keys. Pure; runs on any thread.
    static Rows build(const QList<Album> &albums);

    using AlbumGroupListModel::AlbumGroupListModel;

    const LabelInfo &label(int row) const { return group(row); }
};
