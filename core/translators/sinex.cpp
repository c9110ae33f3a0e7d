// SINEX files line by line: where in the file a line stands (header, block, comment, end),
// the format version of the header line, and the fixed estimate field of a data line.
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "geokern.h"

namespace {

constexpr int kStored = GK_SINEX_LNG - 1;  // characters of a line; one more than the format's 80
constexpr int kHeader = 1;
constexpr int kEnd = -1;
constexpr int kBad = -9999;
constexpr int kComment = 1000;
constexpr int kFirstBlock = 101;

// Block titles in code order (101, 102, ...); a title is compared over its own length.
constexpr std::array<std::string_view, 26> kBlocks = {
    "FILE/REFERENCE",        "FILE/COMMENT",
    "INPUT/HISTORY",         "INPUT/FILES",
    "INPUT/ACKNOWLEDGMENTS", "NUTATION/DATA",
    "PRECESSION/DATA",       "SOURCE/ID",
    "SITE/ID",               "SITE/DATA",
    "SITE/RECEIVER",         "SITE/ANTENNA",
    "SITE/GPS_PHASE_CENTER", "SITE/GAL_PHASE_CENTER",
    "SITE/ECCENTRICITY",     "SATELLITE/ID",
    "SATELLITE/PHASE_CENTER", "BIAS/EPOCHS",
    "SOLUTION/EPOCHS",       "SOLUTION/STATISTICS",
    "SOLUTION/ESTIMATE",     "SOLUTION/APRIORI",
    "SOLUTION/MATRIX_ESTIMATE", "SOLUTION/MATRIX_APRIORI",
    "SOLUTION/NORMAL_EQUATION_VECTOR", "SOLUTION/NORMAL_EQUATION_MATRIX",
};

bool starts_with(const char* line, std::string_view what) {
  return std::strncmp(line, what.data(), what.size()) == 0;
}

int classify(const char* line, int state) {
  switch (line[0]) {
    case ' ':
      return state > kComment ? state - kComment : state;
    case '%':
      if (starts_with(line, "%=SNX")) return kHeader;
      // Published files close with "%ENDSNX": both forms end the file.
      if (starts_with(line, "%=ENDSNX") || starts_with(line, "%ENDSNX")) return kEnd;
      return kBad;
    case '*':
      return state >= 1 && state <= 999 ? state + kComment : state;
    case '+':
    case '-':
      for (std::size_t k = 0; k < kBlocks.size(); ++k) {
        if (starts_with(line + 1, kBlocks[k])) {
          const int code = kFirstBlock + static_cast<int>(k);
          return line[0] == '+' ? code : -code;
        }
      }
      return kBad;
    default:
      return kBad;
  }
}

// The n mantissa digits of a > 0 and its decimal exponent (a = 0.d1d2... * 10^(exp10 + 1)).
// The shortest digits that read back as the same double are used, padded with zeros
// (3628676.28244895 gives 362867628244895000, not the 3628676282448950223 of its binary
// value); a value that needs more than n digits is rounded to n.
void mantissa_digits(double a, int n, std::string* digits, int* exp10) {
  char text[64];
  const auto r = std::to_chars(text, text + sizeof text - 1, a, std::chars_format::scientific);
  *r.ptr = '\0';  // at most 24 characters: room is left
  std::string_view t(text, static_cast<std::size_t>(r.ptr - text));
  std::size_t e = t.find('e');
  std::string d;
  for (char c : t.substr(0, e))
    if (c != '.') d.push_back(c);
  if (static_cast<int>(d.size()) > n) {
    std::snprintf(text, sizeof text, "%.*E", n - 1, a);
    t = text;
    e = t.find('E');
    d.clear();
    for (char c : t.substr(0, e))
      if (c != '.') d.push_back(c);
  }
  d.resize(static_cast<std::size_t>(n), '0');
  *digits = d;
  *exp10 = std::atoi(t.data() + e + 1);
}

// Estimate field: characters 47..67.
constexpr int kField = 47;
constexpr int kFieldLng = 21;

}  // namespace

extern "C" {

GK_API int getsinexlin(char* line, int* state, FILE* stream) {
  if (line == nullptr) return 0;
  line[0] = '\0';
  if (state == nullptr || stream == nullptr) return 0;
  int n = 0;
  for (;;) {
    const int c = std::getc(stream);
    if (c == EOF || c == '\0') break;
    // A carriage return ends a line like a line feed, so files with CR LF ends read alike.
    if (c == '\n' || c == '\r') {
      if (n > 0) break;
      continue;
    }
    line[n++] = static_cast<char>(c);
    if (n == kStored) {
      line[n] = '\0';
      return n;  // the rest of a long line comes as the next one
    }
  }
  line[n] = '\0';
  if (n == 0) return 0;
  *state = classify(line, *state);
  return n;
}

GK_API int getsinexver(const char* line, int* state, int* version) {
  if (state == nullptr) return kBad;
  if (*state != kHeader || line == nullptr || version == nullptr || strnlen(line, 7) < 7) {
    *state = kBad;
    return *state;
  }
  double v = 0.0;
  if (std::sscanf(line + 6, "%lf", &v) != 1 || !(std::fabs(v) < 1000.0)) {
    *state = kBad;
    return *state;
  }
  const int hundredths = static_cast<int>(std::lround(v * 100.0));
  *version = hundredths;
  if (hundredths != 210 && hundredths > 202) *state = kBad;
  return *state;
}

GK_API int putsinexver(char* line, int* state, int version) {
  if (state == nullptr) return kBad;
  if (*state != kHeader || line == nullptr || version < 0 || version > 999 ||
      strnlen(line, 10) < 10) {
    *state = kBad;
    return *state;
  }
  line[6] = static_cast<char>('0' + version / 100);
  line[8] = static_cast<char>('0' + (version % 100) / 10);
  line[9] = static_cast<char>('0' + version % 10);
  return *state;
}

GK_API int putsinexval(char* line, double value) {
  if (line == nullptr || !std::isfinite(value)) return -1;
  char field[kFieldLng + 1];
  if (value == 0.0) {
    std::memcpy(field, ".00000000000000000E+0", kFieldLng);
  } else {
    // [-].ddd...dE±x: the mantissa takes what the sign and the exponent leave of 21 places
    // (17 digits for a positive value with a one-digit exponent, 16 for a negative one).
    const bool negative = value < 0.0;
    int exp_digits = 1;
    std::string digits;
    int shifted = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
      const int mantissa = 18 - (negative ? 1 : 0) - exp_digits;
      int exp10 = 0;
      mantissa_digits(std::fabs(value), mantissa, &digits, &exp10);
      shifted = exp10 + 1;
      const int need = std::abs(shifted) >= 100 ? 3 : (std::abs(shifted) >= 10 ? 2 : 1);
      if (need == exp_digits) break;
      exp_digits = need;
    }
    char* p = field;
    if (negative) *p++ = '-';
    *p++ = '.';
    std::memcpy(p, digits.data(), digits.size());
    p += digits.size();
    std::snprintf(p, sizeof field - static_cast<std::size_t>(p - field), "E%+0*d",
                  exp_digits + 1, shifted);
  }
  const std::size_t len = strnlen(line, GK_SINEX_LNG - 1);
  for (std::size_t k = len; k < static_cast<std::size_t>(kField); ++k) line[k] = ' ';
  std::memcpy(line + kField, field, kFieldLng);
  if (len <= static_cast<std::size_t>(kField + kFieldLng)) line[kField + kFieldLng] = '\0';
  return 0;
}

}  // extern "C"
