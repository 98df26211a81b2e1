// Starts a program with an argument vector, never through a shell, so no argument can be
// read as a command.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

namespace engine {

// Starts argv[0] (searched on PATH when it has no slash) with stdin from /dev/null.
// Returns the child's pid, or -1 with the reason in error.
pid_t SpawnProcess(const std::vector<std::string>& argv, std::string& error);

// Waits for the child and returns its exit status (-1 when it did not exit normally).
int WaitForProcess(pid_t pid);

// Reaps the child on a background thread, for programs that are started and left to run.
void ReapInBackground(pid_t pid);

}  // namespace engine
