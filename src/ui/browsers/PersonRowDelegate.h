#pragma once

#include "ui/browsers/BrowserRowDelegate.h"

#include <functional>

class QListView;

// A browser row led by a person's round picture (36 px) from ArtistPictureLoader, or, until there is
// one, a circle of the quaternary colour with a placeholder symbol. A row drawn without its picture asks
// for it on behalf of `owner` (the list), so only rows in view are looked up. `rowAt` gives each row's
// texts; the row's name is the name it is pictured by.
class PersonRowDelegate : public BrowserRowDelegate {
    Q_OBJECT

public:
    static constexpr int kPictureSide = 36;

    // The symbol in the circle while there is no picture, and its colour in a palette.
    struct Placeholder {
        QString symbol;
        std::function<QColor(const QPalette &palette)> color;
    };

    PersonRowDelegate(const QObject *owner, Placeholder placeholder, std::function<Row(int row)> rowAt,
                      QObject *parent = nullptr);

    // Keeps only the waiting picture requests of `owner` whose rows are in view (names from `nameOf`).
    static void dropHiddenPictureRequests(const QListView *list, const QObject *owner,
                                          const std::function<QString(int row)> &nameOf);
    // Repaints the rows in view that show `name`.
    static void repaintRowsOf(const QListView *list, const QString &name,
                              const std::function<QString(int row)> &nameOf);

protected:
    Row rowAt(int row) const override { return m_rowAt(row); }
    void paintLeading(QPainter *painter, const QRect &frame, const QStyleOptionViewItem &option,
                      int row) const override;

private:
    const QObject *m_owner;
    Placeholder m_placeholder;
    std::function<Row(int)> m_rowAt;
};
