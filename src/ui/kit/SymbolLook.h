#pragma once

#include "platform/SystemColors.h"
#include "platform/TextStyles.h"

#include <QString>
#include <optional>

// What a symbol widget draws: which symbol, in how large a box, in which colour. The widgets that show
// a symbol inherit it and repaint (and re-lay-out) when lookChanged() is called.
class SymbolLook {
public:
    virtual ~SymbolLook() = default;

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString &symbol);

    // The box is the line height of the text style.
    void setTextStyle(TextStyle style);
    // A fixed box in device-independent pixels, like a system font of that size.
    void setPointSize(qreal points);

    void setColor(SystemColor color);
    void setColor(const QColor &color);
    QColor colorIn(const QPalette &palette) const;

protected:
    SymbolLook(const QString &symbol, TextStyle style);
    int side() const { return m_side; }
    virtual void lookChanged() = 0;

private:
    void setSide(int side);

    QString m_symbol;
    int m_side = 16;
    SystemColor m_systemColor = SystemColor::Primary;
    std::optional<QColor> m_color;
};
