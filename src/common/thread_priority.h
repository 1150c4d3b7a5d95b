#pragma once
// Background threads yield the processor to the window's thread: on a busy computer a
// seller's click otherwise waits behind the run's workers for its share of the processor.

namespace quill {

// How much lower than the program's main thread a background thread runs (nice values; 19 is
// the lowest). The workers mostly wait on the network, so on an idle computer they lose
// nothing.
inline constexpr int kBackgroundNice = 10;

// Puts the calling thread kBackgroundNice below the main thread, unless it runs that low
// already (threads inherit their starter's priority). A thread may always lower its own
// priority; should that fail, it keeps the one it has.
void runInBackground();

// The calling thread's nice value.
int threadNice();

}  // namespace quill
