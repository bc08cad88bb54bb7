#pragma once

#include "platform/TextStyles.h"

#include <QColor>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

// Draws a row of a queue list (rows of QueueListModel): a 16 px position cell (the speaker symbol for the
// entry MPD plays, otherwise the 1-based position in the small monospaced font, tertiary), then the title
// (emphasised for the current entry) over the artist in the small font, secondary, each cut to one line,
// then the trailing part: the remove button ("xmark") or the entry's length ("m:ss", small monospaced,
// tertiary). 8 px between the parts, 4 px above and below. The fonts are made at each paint, so that they
// follow the application font.
class QueueRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    enum class Trailing { RemoveButton, Length };
    enum class Backdrop {
        Hovered, // the row under the pointer lies on the text colour at 0.05 opacity
        Current, // the current entry's row lies on white at 0.1 opacity
    };
    struct Look {
        int sideMargin = 0;     // px left and right of the row's parts
        int preferredWidth = 0; // the width the row asks for
        std::function<QFont(TextStyles::FontOptions)> titleFont = {};
        TextStyles::FontOptions currentTitle = {}; // the title's emphasis for the current entry
        std::function<QFont(TextStyles::FontOptions)> smallFont = {};
        std::optional<qreal> speakerSide = {};   // none: as high as a line of the small font
        std::optional<QColor> speakerColor = {}; // none: the palette's highlight
        Trailing trailing = Trailing::RemoveButton;
        Backdrop backdrop = Backdrop::Hovered;
    };

    explicit QueueRowDelegate(Look look, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Where the remove button of a row lies, for a row drawn in `row`.
    QRect removeButtonRect(const QRect &row) const;

    // The text of the position cell: the 1-based position, or empty for the current entry (the speaker).
    static QString positionText(qint64 pos, bool current);

private:
    int smallLineHeight() const;
    // Draws the trailing part and returns where the texts must end.
    int paintTrailing(QPainter *painter, const QStyleOptionViewItem &option, const QRect &row,
                      double duration) const;

    Look m_look;
};
