#pragma once

#include "platform/SystemColors.h"

#include <QHash>
#include <QList>
#include <QPixmap>
#include <QStyledItemDelegate>

#include <functional>

// Draws one row of a browser list: a leading element (a picture or a symbol) in a square frame, the name
// (callout, medium, primary) over a line of details (caption, pieces 6 px apart, each in its colour), the
// chevron (caption, tertiary) at the trailing edge, and a separator inset 60 px from the leading edge.
// Padded 16 px left and right and 8 px above and below, 12 px between items; texts too long are elided.
// Subclasses say what a row shows and draw its leading element.
class BrowserRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    struct Detail {
        QString text;
        SystemColor color = SystemColor::Secondary;
    };
    struct Row {
        QString name;
        QList<Detail> details;
    };
    static constexpr int kSeparatorInset = 60;

    BrowserRowDelegate(int leadingSide, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    virtual Row rowAt(int row) const = 0;
    virtual void paintLeading(QPainter *painter, const QRect &frame, const QStyleOptionViewItem &option,
                              int row) const = 0;

    // A symbol drawn once per size, colour and pixel ratio, so a row's paint is copies and text.
    QPixmap symbol(const QString &name, int side, const QColor &color, qreal ratio) const;

private:
    void paintDetails(QPainter *painter, const QRect &line, const QPalette &palette,
                      const QList<Detail> &details) const;

    int m_leadingSide;
    mutable QHash<QString, QPixmap> m_symbols;
};

// A browser row led by a symbol (title 3, secondary) centred in a frame 32 px wide.
class SymbolRowDelegate : public BrowserRowDelegate {
    Q_OBJECT

public:
    static constexpr int kSymbolFrame = 32;

    SymbolRowDelegate(const QString &symbolName, std::function<Row(int row)> rowAt,
                      QObject *parent = nullptr);

protected:
    Row rowAt(int row) const override { return m_rowAt(row); }
    void paintLeading(QPainter *painter, const QRect &frame, const QStyleOptionViewItem &option,
                      int row) const override;

private:
    QString m_symbolName;
    std::function<Row(int)> m_rowAt;
};
