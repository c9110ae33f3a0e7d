// Uniform failure reports: one ERROR line per failed decimal group of a status, the failing
// function, and for positional failures the point (and for a tolerance miss the differences).
//
// The report is composed in a local bounded buffer and handed out cut to GK_STATUS_LNG bytes,
// since the caller's buffer size is not passed and function texts may carry outside labels.
#include "driver/status.hpp"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "geokern.h"

namespace gk::status {
namespace {

constexpr std::array<const char*, 6> kComputation = {
    "BOUNDARY EXCEEDED (inaccurate)", "TOLERANCE EXCEEDED", "BOUNDARY EXCEEDED (serious)",
    "NO GEOID ILLEGAL TRANSFORMATION", "ILLEGAL TRANSFORMATION", "SYSTEM/PROG FAULT"};
// -8 shares the text of -7.
constexpr std::array<const char*, 8> kTables = {
    "TABLE AREA OUT",          "TABLE WRONG LABEL",            "TABLE NONE FOUND",
    "GEOID TOO MANY",          "table_name not found in manager.tab", "manager.tab region not found",
    "manager.tab not found",   "manager.tab not found"};
// "manger.gps" is the text as it has always been printed.
constexpr std::array<const char*, 9> kItrf = {
    "itrf_plat.bin NOT FOUND",         "station out of PLATES", "ITRFyy NONE FOUND",
    "ITRF NOT IN SEQUENCE in manager", "DATUM NOT FOUND",       "ITRF TOO MANY",
    "manger.gps NOT FOUND",            "ITRF SYSTEM FAULT",     "Plate has no velocity"};

template <std::size_t N>
const char* lookup(const std::array<const char*, N>& texts, int value) {
  if (value >= 0 || value < -static_cast<int>(N)) return nullptr;
  return texts[static_cast<std::size_t>(-value - 1)];
}

// Appends to a fixed buffer; anything beyond its end is dropped.
class Report {
 public:
  void add(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
    if (len_ + 1 >= sizeof buf_) return;
    std::va_list ap;
    va_start(ap, fmt);
    const int n = std::vsnprintf(buf_ + len_, sizeof buf_ - len_, fmt, ap);
    va_end(ap);
    if (n > 0) len_ = std::min(len_ + static_cast<std::size_t>(n), sizeof buf_ - 1);
  }
  void value(double v, const tpd& desc) {
    char text[GK_PUTG_LNG] = "";
    sputg(text, v, &desc, " +u");
    add("%s", text);
  }
  void copy_to(char* out) const {
    const std::size_t n = std::min<std::size_t>(len_, GK_STATUS_LNG - 1);
    std::memcpy(out, buf_, n);
    out[n] = '\0';
  }

 private:
  char buf_[2 * GK_STATUS_LNG] = "";
  std::size_t len_ = 0;
};

}  // namespace

const char* group_text(int group, int value) {
  switch (group) {
    case 1: return lookup(kComputation, value);
    case 2: return lookup(kTables, value);
    case 3: return lookup(kItrf, value);
    default: return nullptr;
  }
}

int vreport(char* report, const char* fnc, int status, const char* unit, const char* hunit, double N, double E,
            std::va_list args) {
  if (report == nullptr) return status;
  *report = '\0';
  if (fnc == nullptr) fnc = "";
  if (unit == nullptr) unit = "";
  if (hunit == nullptr) hunit = "";

  const int g1 = status % 100;
  const int g2 = status / 100 % 100;
  const int g3 = status / 10000 % 100;
  const char* t1 = g1 < 0 ? group_text(1, g1) : nullptr;
  const char* t2 = g2 < 0 ? group_text(2, g2) : nullptr;
  const char* t3 = g3 < 0 ? group_text(3, g3) : nullptr;

  Report r;
  // The report always opens with one empty line, whichever group comes first.
  if (t1) r.add("\n\nERROR % 2d%4s%-20s%4s", g1, " ", t1, " ");
  if (t2) {
    if (g1 == 0) r.add("\n");
    r.add("\nERROR % 2d%4s%-20s%4s", g2, " ", t2, " ");
  }
  if (t3) {
    if (g1 == 0 && g2 == 0) r.add("\n");
    r.add("\nERROR % 2d%4s%-20s%4s", g3, " ", t3, " ");
  }
  if (status == 0) return 0;
  r.add("fnc: %-20s", fnc);

  const bool positional = g1 == -1 || g1 == -2 || g1 == -3 || g2 == -1;
  if (positional && std::strcmp(unit, "non") != 0) {
    tpd desc{};
    const tpd* d = std::strcmp(unit, "sx") == 0 ? set_tpd("sx", 8, 4) : set_tpd("m ", 9, 3);
    if (d) desc = *d;
    r.add("\n        ");
    r.value(N, desc);
    r.value(E, desc);
    const bool height = *hunit != '\0';
    if (height) {
      const tpd* m = set_tpd("m ", 9, 3);
      if (m) desc = *m;
      r.value(va_arg(args, double), desc);
    }
    if (g1 == -2) {
      r.add("\n%-20s", "     diff");
      const double dN = va_arg(args, double);
      const double dE = va_arg(args, double);
      r.value(dN, desc);
      r.value(dE, desc);
      if (height) r.value(va_arg(args, double), desc);
    }
  }
  r.copy_to(report);
  return status;
}

}  // namespace gk::status

extern "C" GK_API int s_status(char* report, const char* fnc, int status, const char* unit, const char* hunit,
                               double N, double E, ...) {
  std::va_list args;
  va_start(args, E);
  const int s = gk::status::vreport(report, fnc, status, unit, hunit, N, E, args);
  va_end(args);
  return s;
}

extern "C" GK_API int t_status(FILE* stream, const char* usertxt, const char* fnc, int status, const char* unit,
                               const char* hunit, double N, double E, ...) {
  if (stream == nullptr) return status;
  char report[GK_STATUS_LNG];
  std::va_list args;
  va_start(args, E);
  gk::status::vreport(report, fnc, status, unit, hunit, N, E, args);
  va_end(args);
  if (usertxt != nullptr && *usertxt != '\0') std::fprintf(stream, "\n%-20s", usertxt);
  std::fprintf(stream, "%s", report);
  return status;
}
