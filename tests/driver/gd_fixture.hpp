// Helpers of the gd_trans tests: labels read from text, one transformed point, and a capture
// of the report stream.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "geokern.h"

namespace gk::test {

inline geo_lab label(const char* text) {
  geo_lab l{};
  EXPECT_EQ(conv_lab(text, &l, ""), 1) << text;
  return l;
}

struct Out {
  double n = 0, e = 0, h = 0, g = 0;
  int st = 0;
};

// One point through gd_trans on set.
inline Out run(const geo_lab& in, const geo_lab& out, double n, double e, double h, geoid_set& set,
               int8_t request = 0, FILE* stream = nullptr, const char* usertxt = "") {
  Out r;
  r.st = gd_trans(&in, &out, n, e, h, &r.n, &r.e, &r.h, &r.g, request, &set, usertxt, stream);
  return r;
}

// Everything written to the report stream, for checking the failure texts.
class Capture {
 public:
  Capture() : f_(std::tmpfile()) {}
  ~Capture() { std::fclose(f_); }
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;
  FILE* stream() { return f_; }
  std::string text() {
    std::fflush(f_);
    std::rewind(f_);
    std::string s;
    for (int c; (c = std::fgetc(f_)) != EOF;) s += static_cast<char>(c);
    return s;
  }

 private:
  FILE* f_;
};

}  // namespace gk::test
