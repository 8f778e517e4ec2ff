#pragma once

namespace torvane {

// Marks the calling thread as batch work for the scheduler: when it wakes up it does not
// take the processor from the main thread, which keeps the window's frames on time while
// two background threads and the core compete for two processors. Best effort: a system
// that refuses leaves the thread as it was.
void MarkAsBatchThread();
// How much nicer than the thread that started it (at most the nicest there is) it is made.
constexpr int BatchNiceness = 5;

}  // namespace torvane
