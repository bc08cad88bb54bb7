#pragma once

#include "core/SearchResult.h"

#include <QWidget>

#include <functional>

class OneLineLabel;
class TextLabel;

// A found artist: a person symbol, the name in medium weight and "<n> albums · <m> tracks" under it.
// A click anywhere on the row calls `onClick` with the name.
class SearchArtistRow : public QWidget {
    Q_OBJECT

public:
    explicit SearchArtistRow(std::function<void(const QString &)> onClick, QWidget *parent = nullptr);

    void setArtist(const SearchResult::Artist &artist);
    QString name() const { return m_name; }
    QString countsText() const;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void(const QString &)> m_onClick;
    QString m_name;
    OneLineLabel *m_nameLabel;
    TextLabel *m_counts;
};
