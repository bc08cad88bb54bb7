#pragma once

#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>

#include <functional>

class QListView;

// Draws one person row of a browser list: the round picture (36 px) or a placeholder symbol on a
// circle of the quaternary colour, the name (callout, medium) over a caption line, the chevron at the
// trailing edge, and a separator inset 60 px from the leading edge. Padded 16 px left and right and 8 px
// above and below, 12 px between items. Texts too long for the row are cut with an ellipsis.
//
// A row drawn without its picture asks ArtistPictureLoader for it on behalf of `owner` (the list), so
// only rows in view are looked up. Subclasses give each row's texts and the placeholder's look.
class PersonRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int kPictureSide = 36;
    static constexpr int kSeparatorInset = 60;

    struct Texts {
        QString name;
        QString caption;
    };

    PersonRowDelegate(const QObject *owner, QObject *parent = nullptr);

    // Keeps only the waiting picture requests of `owner` whose rows are in view (names from `nameOf`).
    static void dropHiddenPictureRequests(const QListView *list, const QObject *owner,
                                          const std::function<QString(int row)> &nameOf);
    // Repaints the rows in view that show `name`.
    static void repaintRowsOf(const QListView *list, const QString &name,
                              const std::function<QString(int row)> &nameOf);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    virtual Texts textsOf(const QModelIndex &index) const = 0;
    virtual QString placeholderSymbol() const = 0;
    virtual QColor placeholderColor(const QPalette &palette) const = 0;

private:
    void paintPicture(QPainter *painter, const QRect &picture, const QString &name,
                      const QPalette &palette) const;
    // A symbol drawn once per size, colour and pixel ratio, so a row's paint is copies and text.
    QPixmap symbol(const QString &name, int side, const QColor &color, qreal ratio) const;

    const QObject *m_owner;
    mutable QHash<QString, QPixmap> m_symbols;
};
