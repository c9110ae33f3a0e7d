// The result stream of a command-line program. The core library prints some diagnostics on
// standard output; a program whose standard output carries results (points, listings) keeps
// them apart by writing its results to a stream of its own on the original standard output and
// sending everything else printed to standard output to standard error.
#pragma once

#include <unistd.h>

#include <cstdio>

namespace gk::platform {

// Call once, first thing in main. Returns the stream for results (standard output itself when
// the descriptors cannot be arranged).
inline FILE* take_result_stream() {
  std::fflush(stdout);
  const int fd = dup(STDOUT_FILENO);
  if (fd < 0) return stdout;
  FILE* results = fdopen(fd, "w");
  if (results == nullptr || dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
    if (results != nullptr) std::fclose(results); else close(fd);
    return stdout;
  }
  // Library messages now go to standard error, in order with the program's own there.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  return results;
}

}  // namespace gk::platform
