#pragma once

#include <QtGlobal>

// Hands the memory the program has freed back to the system. The C library keeps freed memory in its heaps
// for the next allocations, and gives back only what lies free at a heap's very end: after a large view is
// let go of (the Tracks tab's list and index of a whole library, a page of covers), most of what it held
// stays with the process, and the next such view is made elsewhere in the heap, so that resident memory
// grows in steps with every visit. Giving back releases every page that lies wholly free, wherever it is.
//
// giveBack() takes a few milliseconds on a large heap and may run on any thread; giveBackSoon() runs it once
// on the work pool a moment after it was first asked for, however many views went in the meantime. Without
// the GNU C library both do nothing.
namespace FreedMemory {

void giveBack();
// Keeps the C library's limits on where it trims and which blocks it maps fixed at their small settings, in
// every heap: the free end of a heap goes back to the system once it passes 128 KiB, and a block of 4 MiB
// or more is mapped apart and unmapped when freed. Left to itself the C library raises both limits as large
// blocks are freed, up to 32 and 64 MiB, and giveBack() never trims the end of the heaps of threads other
// than the first, so that a heap a library was made in, free again once the library is let go of, stayed
// with the process. For the whole process, from the first call on; calls after the first change nothing.
void keepHeapsTrimmed();
// Asked for when a view has been let go of (from the GUI thread).
void giveBackSoon();
// How many times memory has been given back since the program started.
quint64 timesGivenBack();

} // namespace FreedMemory
