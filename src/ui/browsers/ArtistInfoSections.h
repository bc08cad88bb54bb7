#pragma once

#include "ui/browsers/ArtistHeaderModel.h"

#include <QWidget>

class QVBoxLayout;

// The information sections of an artist or composer page, each only when it has content: Biography
// (the Wikipedia extract, else the Last.fm summary, in full, with its source), Members (every member,
// with role and period) and Similar artists (the names joined by " · "). Each section is a bold caption
// title over its content and ends with a "Source: …" caption. All texts are plain text.
class ArtistInfoSections : public QWidget {
    Q_OBJECT

public:
    explicit ArtistInfoSections(QWidget *parent = nullptr);

    void setModel(const ArtistHeaderModel &model);

private:
    QWidget *block(const QString &name, const QString &title);

    QVBoxLayout *m_column;
};
