// SPDX-License-Identifier: BSD-3-Clause
// The tool's temporary files, removed again when the run is interrupted.
//
// A file is created and registered under one lock, and renamed or removed and forgotten under it,
// so an interruption (SIGINT, SIGTERM, SIGHUP) removes every temporary file that exists at that
// moment and no new one is made afterwards. The signal handler only wakes a thread of its own,
// which does the removal outside the handler and then ends the process by the same signal, so the
// exit status says what ended it. A signal that was ignored when the tool started stays ignored.
#pragma once

#include <string>

namespace temporary_files {

// Creates a new file from name, whose last six characters are "XXXXXX" (mkstemp), with mode 0600,
// and registers it. Returns its descriptor with name holding the file's name, or -1 with errno set
// (EINTR once the run is being interrupted).
int Create(std::string& name);

// Renames the registered file into target and forgets it. 0, or -1 with errno set (the file then
// stays registered).
int RenameInto(const std::string& name, const std::string& target);

// Removes the registered file and forgets it.
void Remove(const std::string& name);

}  // namespace temporary_files
