// Output of the definition-file readers as text: what a call writes to a file descriptor
// (1 or 2), and a failed check named on standard error.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <iostream>
#include <string>

namespace gk::test {

// What `fn` writes to descriptor fd.
inline std::string captured_fd(int fd, const std::function<void()>& fn) {
  std::fflush(nullptr);
  FILE* tmp = std::tmpfile();
  const int saved = ::dup(fd);
  ::dup2(::fileno(tmp), fd);
  fn();
  std::fflush(nullptr);
  ::dup2(saved, fd);
  ::close(saved);
  std::rewind(tmp);
  std::string s;
  for (int c; (c = std::fgetc(tmp)) != EOF;) s += static_cast<char>(c);
  std::fclose(tmp);
  return s;
}

// ok, saying which check failed when it did (for checks run in a child process).
inline bool report(bool ok, const std::string& what) {
  if (!ok) std::cerr << "failed: " << what << "\n";
  return ok;
}

}  // namespace gk::test
