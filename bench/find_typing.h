#pragma once
// Typing in the Find box of the details view over the whole quarantine.

namespace gryndle {
class MainWindow;
}

namespace gryndle::bench {

// The longest turn of the event loop, in milliseconds, from a key in the Find
// box to its filter applied and the rows painted: a sender's name typed and
// taken back key by key, a text that no message holds, and a megabyte pasted.
// The details view is on; every summary is read once before, as the first
// filter does behind its progress bar.
double LongestFindKeystrokeMs(MainWindow& window);

} // namespace gryndle::bench
