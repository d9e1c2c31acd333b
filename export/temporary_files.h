#pragma once

#include <string>

namespace orva {

// Temporary files that must not outlive an interrupted program. An export
// writes beside its target and renames at the end; SIGINT or SIGTERM in
// between would otherwise leave the half-written file behind.
//
// Signals are process-wide, so this list is too: it holds a fixed number
// of paths that the signal handler can remove without allocating.

// Remembers `path` until it is released; returns the slot, or -1 when every
// slot is taken (the file is then just not cleaned up on a signal). A
// folder is removed too, after the files, once they leave it empty.
int HoldTemporaryFile(const std::string& path);
void ReleaseTemporaryFile(int slot);

// On SIGINT, SIGTERM and SIGHUP: removes every held file, then lets the
// signal take its usual course (the program ends with that signal).
void RemoveTemporaryFilesOnSignals();

}  // namespace orva
