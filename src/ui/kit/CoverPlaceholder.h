#pragma once

#include "platform/TextStyles.h"

#include <QColor>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;
class QPalette;

// What stands where a picture is missing (an album without a cover, a person without a portrait): the
// picture's place filled with the quaternary colour, its corners rounded, and a symbol in its middle in
// the tertiary colour.
namespace CoverPlaceholder {

struct Look {
    qreal cornerRadius = 0; // 0: square corners
    qreal symbolSide = 0;   // px a side
    QString symbol = QStringLiteral("music.note");
    std::optional<QColor> symbolColor = {}; // none: the tertiary colour
};

// Paints the placeholder over `area` in the colours of `palette`.
void paint(QPainter &painter, const QRectF &area, const Look &look, const QPalette &palette);

} // namespace CoverPlaceholder

// The placeholder as a widget that fills itself with it, the note as large as text of `symbolStyle`. Follows
// palette changes.
class CoverPlaceholderView : public QWidget {
    Q_OBJECT

public:
    CoverPlaceholderView(qreal cornerRadius, TextStyle symbolStyle, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_cornerRadius;
    TextStyle m_symbolStyle;
};
