#pragma once

#include <QString>

class QHelpEvent;
class QWidget;

// The tooltip of a text shown cut ("…"): the whole text, plain (never read as markup), in the tooltip's own
// font whatever the widget's, and wrapped to a readable width however long it is.
namespace WholeTextTip {

// Answers a tooltip event of `widget`: shows `text` when `cut`, and hides any tooltip otherwise.
void answer(const QHelpEvent *event, QWidget *widget, const QString &text, bool cut);

// The rich text that the tooltip shows for `text`.
QString markup(const QString &text);

} // namespace WholeTextTip
