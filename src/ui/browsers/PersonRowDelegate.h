#pragma once

#include "ui/browsers/BrowserRowDelegate.h"

#include <functional>

class QListView;

// A browser row led by a person's round picture (36 px) from ArtistPictureLoader, or, until there is
// one, a circle of the quaternary colour with a placeholder symbol. A row drawn without its picture asks
// for it on behalf of `owner` (the list), so only rows in view are looked up. Subclasses give each row's
// texts, the name it is pictured by, and the placeholder's look.
class PersonRowDelegate : public BrowserRowDelegate {
    Q_OBJECT

public:
    static constexpr int kPictureSide = 36;

    PersonRowDelegate(const QObject *owner, QObject *parent = nullptr);

    // Keeps only the waiting picture requests of `owner` whose rows are in view (names from `nameOf`).
    static void dropHiddenPictureRequests(const QListView *list, const QObject *owner,
                                          const std::function<QString(int row)> &nameOf);
    // Repaints the rows in view that show `name`.
    static void repaintRowsOf(const QListView *list, const QString &name,
                              const std::function<QString(int row)> &nameOf);

protected:
    void paintLeading(QPainter *painter, const QRect &frame, const QStyleOptionViewItem &option,
                      int row) const override;
    virtual QString placeholderSymbol() const = 0;
    virtual QColor placeholderColor(const QPalette &palette) const = 0;

private:
    const QObject *m_owner;
};
