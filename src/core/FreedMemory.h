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
// Keeps the C library's thresholds fixed: the free end of any heap goes back to the system once it passes
// 1 MiB, and blocks of 32 MiB and more are mapped apart. Left to itself the C library raises its trim
// threshold as large mapped blocks are freed (the pages of a library listing), up to 64 MiB, and giveBack()
// trims the end of the first thread's heap only: the heap of another thread that a library was made in, free
// again once the library is let go of, then stayed with the process. For the whole process, from the first
// call on; later calls change nothing.
void keepHeapsTrimmed();
// Has all threads share two heaps of the C library, for the whole process. Strings and pictures made on the
// work threads and let go on the GUI thread (queue reads, covers) otherwise leave each thread's heap holding
// its freed memory, hundreds of MB after long use; with two heaps, freed memory is used again. Called once,
// before the program's threads start.
void shareHeaps();
// Asked for when a view has been let go of (from the GUI thread).
void giveBackSoon();
// How many times memory has been given back since the program started.
quint64 timesGivenBack();

} // namespace FreedMemory
