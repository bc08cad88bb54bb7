#pragma once

#include "platform/SystemColors.h"
#include "services/LyricsSync.h"
#include "services/SyncedLine.h"
#include "ui/kit/WrappedText.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>

#include <array>
#include <optional>
#include <variant>
#include <vector>

class QPropertyAnimation;
class QVariantAnimation;

// A scrolling list of timed lyrics lines that follows the current line, shared by the views that show
// synced lyrics. One row per line, in list order, identified by its position; each row is drawn by its
// marking (current, past or future, see LyricsSync) in the look the owning view chose at creation.
//
// Rows are painted, not built as widgets, and a row's height is measured only when it is needed for a
// width, so a long text costs little. A row spans the width less the look's side margins and wraps its
// text; a line without text shows the look's empty-line text (" " keeps the row's height). Each row's text
// is laid out once for the font and width it is drawn in and kept for later paints (behind the full-screen
// look, a fading backdrop repaints the view at every frame); a new list, width or widget font lays it out
// anew.
//
// Current line: setLines() shows a new list with its index and scrolls to its top; later changes go
// through setCurrentIndex(). A change to a position animates the list over 0.3 s, ease-in-out, until
// that row's centre sits at the vertical centre of the viewport (as far as the list can scroll); a
// change to none scrolls nothing, and neither does the index a list is shown with. When a row becomes or
// stops being current, its font, colour and margins move to their new values over the same 0.3 s (when
// the look animates markings); rows whose marking changes otherwise switch at once.
class SyncedLyricsView : public QAbstractScrollArea {
    Q_OBJECT

public:
    using LineMarking = LyricsSync::LineMarking;

    // How the rows of one marking look. The colour is a system colour taken from the palette when it is
    // drawn, or a fixed colour.
    struct RowLook {
        QFont font;
        std::variant<SystemColor, QColor> color = SystemColor::Primary;
        int verticalMargin = 0; // above and below the text, in pixels

        QColor colorIn(const QPalette &palette) const;
    };

    struct Look {
        RowLook current;
        RowLook past;
        RowLook future;
        int spacing = 4;      // between rows
        int topMargin = 8;    // above the first row
        int bottomMargin = 8; // below the last row
        int sideMargin = 16;  // left and right of each row
        Qt::Alignment alignment = Qt::AlignLeft;
        QString emptyLineText = QStringLiteral(" ");
        bool animatesMarking = true;
        bool showsScrollBar = true;
        bool padsToCentre = false; // half the viewport's height above the first and below the last row

        const RowLook &of(LineMarking marking) const;
    };

    // The lyrics panel's look: current title 3 bold primary with 6 px above and below; past body
    // tertiary and future body secondary with 2 px; left-aligned, 16 px at the sides, rows 4 px apart,
    // 8 px above and below the list.
    static Look panelLook();
    // The full-screen player's look: current title bold white, past title 3 white at 0.25, future title 3
    // white at 0.5; centred, 40 px at the sides, rows 8 px apart, half the viewport's height above the first
    // and below the last row, no scroll bar.
    static Look fullScreenLook();

    explicit SyncedLyricsView(Look look, QWidget *parent = nullptr);

    // A new list, shown with its current line marked at once and the view at its top; no scroll follows
    // from this index.
    void setLines(const QList<SyncedLine> &lines, std::optional<int> current);
    // The current line changed (see the class comment); the same index again does nothing.
    void setCurrentIndex(std::optional<int> current);

    QList<SyncedLine> lines() const { return m_lines; }
    std::optional<int> currentIndex() const { return m_current; }

    // What the row at `position` shows now, in the middle of an animation too.
    QString rowText(int position) const;
    QFont rowFont(int position) const;
    QColor rowColor(int position) const;
    qreal rowMargin(int position) const;
    // The row's area (text and margins) in viewport coordinates.
    QRect rowRect(int position) const;

    // True while the list scrolls to a current line or a row changes its look.
    bool isAnimating() const;

    static constexpr int animationMillis = 300;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // A row's look between its marking before and after the running change (progress 0 to 1).
    struct Shown {
        QFont font;
        QColor color;
        qreal margin = 0;
    };
    Shown shown(int position) const;
    LineMarking markingOf(int position) const;
    std::optional<LineMarking> previousMarkingOf(int position) const;
    int textWidth() const;
    int measuredHeight(int position, LineMarking marking) const;
    qreal rowHeight(int position) const;
    qreal topPadding() const;
    qreal rowTop(int position) const;
    qreal contentHeight() const;
    void updateScrollRange();
    void startScrollTo(int position);
    void settle();
    void clearMeasurements();
    const WrappedText &laidOut(int position, const QFont &font) const;

    Look m_look;
    QList<SyncedLine> m_lines;
    std::optional<int> m_current;
    QHash<int, LineMarking> m_changing; // rows becoming or ceasing to be current, with their earlier marking
    qreal m_progress = 1;
    std::optional<int> m_scrollTarget; // the scroll value the running scroll ends at
    mutable QList<std::array<int, 3>>
        m_heights; // per row and marking, measured for m_measuredWidth; -1 unknown
    mutable int m_measuredWidth = -1;
    mutable std::vector<std::optional<WrappedText>> m_texts; // per row, in the font it was last drawn in
    QVariantAnimation *m_markingAnimation;
    QPropertyAnimation *m_scrollAnimation;
};
