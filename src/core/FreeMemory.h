#pragma once

// Gives the heap's free memory back to the system. The memory a library took is free once its last holder
// lets it go, but it lies scattered through the heap, where it would stay with the process: call this at a
// point where a large structure has just been let go (a library replaced by a newer read). It takes a few
// milliseconds for a large heap; call it off the GUI thread.
void returnFreeMemory();
