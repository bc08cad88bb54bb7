#pragma once

// Background work that must never hold up the window: the threads that search, decode and scale album
// covers. Qt's thread priorities do nothing for ordinary threads on Linux, so this lowers the calling
// thread's scheduling weight itself: its nice value is raised by kNiceSteps (to at most 19), so that the
// GUI thread and the threads its painting waits for take a core first, while the background work still
// gets its share on a busy machine (unlike the idle class, which could starve it). Threads the lowered
// thread starts inherit its nice value.
namespace BackgroundPriority {

inline constexpr int kNiceSteps = 5;

// Lowers the calling thread once; later calls on the same thread change nothing.
void lowerCurrentThread();

} // namespace BackgroundPriority
