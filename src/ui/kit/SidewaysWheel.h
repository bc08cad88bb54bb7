#pragma once

class QAbstractScrollArea;

// A strip that scrolls sideways only (a row of chips) takes the wheel in either direction: a plain
// mouse wheel turns vertically, and would otherwise leave the items past the edge out of reach.
namespace SidewaysWheel {

void apply(QAbstractScrollArea *area);

} // namespace SidewaysWheel
