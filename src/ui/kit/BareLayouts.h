#pragma once

#include <QHBoxLayout>
#include <QVBoxLayout>

// A row or column laid over the whole of `widget`, without margins, its items `spacing` apart: the
// building block of the rows and panels that set their own insets.
inline QHBoxLayout *bareRow(QWidget *widget, int spacing)
{
    auto *row = new QHBoxLayout(widget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

inline QVBoxLayout *bareColumn(QWidget *widget, int spacing)
{
    auto *column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}
