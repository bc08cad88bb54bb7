#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class FlowLayout;

// The album's genres as chips in a wrapping row, 6 px apart, in the album's order: each the genre in
// upper case, small and bold, on a 1 px rounded outline, in the secondary text colour. Pressing one asks
// for that genre as stored (not upper-cased). The chips are rebuilt only when the genres change.
class GenreTags : public QWidget {
    Q_OBJECT

public:
    explicit GenreTags(std::function<void(const QString &)> onSelectGenre, QWidget *parent = nullptr);

    void setGenres(const QStringList &genres);
    QStringList genres() const { return m_genres; }

    bool hasHeightForWidth() const override { return true; }

private:
    std::function<void(const QString &)> m_onSelectGenre;
    QStringList m_genres;
    FlowLayout *m_flow;
};
