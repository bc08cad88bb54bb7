#pragma once

#include <QHBoxLayout>
#include <QVBoxLayout>

// A row or column laid over the whole of `widget`, without margins, its items `spacing` apart (-1: the
// style's spacing): the building block of the rows and panels that set their own insets.
inline QHBoxLayout *bareRow(QWidget *widget, int spacing = -1)
{
    auto *row = new QHBoxLayout(widget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

inline QVBoxLayout *bareColumn(QWidget *widget, int spacing = -1)
{
    auto *column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

// The same, to be nested in another layout.
inline QHBoxLayout *bareRow(int spacing = -1)
{
    return bareRow(nullptr, spacing);
}

inline QVBoxLayout *bareColumn(int spacing = -1)
{
    return bareColumn(nullptr, spacing);
}
