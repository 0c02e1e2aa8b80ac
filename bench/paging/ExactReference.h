#pragma once
// The floor the timing bench compares the program with: a bare responder that keeps the
// program's delays with exact absolute deadlines on the same pseudo-terminal, in a process of
// its own without windows or a Qt loop. What it misses by is the machine's and the harness's.
#include <string>
#include <sys/types.h>

namespace zonbel::bench {

// Starts the responder on `device` in a child process; the caller ends it with SIGKILL.
pid_t StartExactReference(const std::string& device, int minutes);

}  // namespace zonbel::bench
