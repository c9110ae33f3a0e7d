/*
 * Finds manager.gps, positions it at the records of one section and turns record lines into
 * numbers. Both section searches rewind the file, walk its '#' headers and stop behind the
 * REC_TABLE line, from where the caller goes on with next. Searches and line reads share one file
 * position, so a new search abandons the list being read. The functions after the class methods
 * work only on text and parameters already in memory.
 */
#include "itrf/gps_file.hpp"

#include <cmath>
#include <cstring>

#include "labels/textio.hpp"
#include "tables/tabdir.hpp"

namespace gk::itrf {

// A usable file in the working directory wins over the one in the table directory. No separator is
// added between gettabdir() and the file name.
std::string gps_path(bool* in_cwd) {
  if (in_cwd != nullptr) *in_cwd = false;
  if (gk::tables::usable_file("manager.gps")) {
    if (in_cwd != nullptr) *in_cwd = true;
    return "manager.gps";
  }
  std::string p = std::string(gettabdir()) + "manager.gps";
  return gk::tables::usable_file(p) ? p : std::string();
}

// Closing first lets one object be opened repeatedly without leaking a handle. Binary mode leaves
// line ends untranslated; next strips them.
bool GpsFile::open(const std::string& path) {
  close();
  if (path.empty()) return false;
  f_ = std::fopen(path.c_str(), "rb");
  return f_ != nullptr;
}

void GpsFile::close() {
  if (f_ != nullptr) std::fclose(f_);
  f_ = nullptr;
}

// The line is cleared first, so it is empty whenever the result is false.
bool GpsFile::next(std::string& line) {
  line.clear();
  if (f_ == nullptr) return false;
  char buf[kGpsLine];
  int items = 0;
  if (gk::text::fgetln_n(buf, sizeof buf, &items, f_) < 0) return false;
  std::size_t n = std::strlen(buf);
  while (n > 0 && (buf[n - 1] == '\n' || buf[n - 1] == '\r')) --n;
  line.assign(buf, n);
  return true;
}

// Reads lines up to the next '#' header; false at the end of the file or at the stop header.
bool GpsFile::header_line(std::string& line) {
  while (next(line)) {
    if (line.empty() || line[0] != '#') continue;
    line.erase(0, 1);
    // The '#' is already gone here, so callers too compare from the first character behind it.
    return line.compare(0, 13, "stop  manager") != 0;
  }
  return false;
}

bool GpsFile::to_records() {
  std::string line;
  while (next(line)) {
    if (line.compare(0, 9, "REC_TABLE") == 0) return true;
    // Reaching another header first means this section has no table; going on would return the
    // records of the next section.
    if (!line.empty() && line[0] == '#') return false;
  }
  return false;
}

bool GpsFile::section(std::string_view header, std::size_t n) {
  if (f_ == nullptr || std::fseek(f_, 0, SEEK_SET) != 0) return false;
  std::string line;
  while (header_line(line)) {
    // Both lengths are checked because substr would shorten a header below n characters. The first
    // match decides, even when it has no table.
    if (line.size() >= n && header.size() >= n && line.compare(0, n, header.substr(0, n)) == 0) return to_records();
  }
  return false;
}

bool GpsFile::model_section(std::string_view wanted, bool standard, std::string& name) {
  name.clear();
  if (f_ == nullptr || std::fseek(f_, 0, SEEK_SET) != 0) return false;
  std::string line;
  while (header_line(line)) {
    if (standard) {
      if (line.compare(0, 4, "nnr_") != 0) continue;
      const auto blank = line.find(' ');
      // The 14 characters are compared from the first blank: in "nnr_abc  manager  874" that is
      // position 7, which gives the name "nnr_abc".
      if (blank == std::string::npos || line.compare(blank, 14, "  manager  874") != 0) continue;
      name = line.substr(0, blank);
      return to_records();
    }
    const std::string want = std::string(wanted) + "  manager  874";
    // The text must end or continue with a blank after the match, so a header with "8741" is not
    // taken for "874".
    if (line.compare(0, want.size(), want) == 0 && (line.size() == want.size() || line[want.size()] == ' ')) {
      name = std::string(wanted);
      return to_records();
    }
  }
  return false;
}

bool read_params(std::string_view line, bool with_date, ParamLine& out) {
  // The reader functions take a NUL-terminated text; lines are short.
  char buf[kGpsLine];
  const std::size_t n = line.size() < sizeof buf - 1 ? line.size() : sizeof buf - 1;
  std::memcpy(buf, line.data(), n);
  buf[n] = '\0';
  const char* p = buf;
  if (with_date) {
    double days = 0.0;
    int used = 0, term = 0;
    if (sgetdt(p, &days, &used, &term) < 0.0 || used <= 0) return false;
    out.t0 = days;
    p += used;
  }
  // The order is that of the numbers on the line and must agree with the assignments from v below.
  static constexpr const char* kUnits[7] = {"cm", "cm", "cm", "ppb", "mas", "mas", "mas"};
  double v[7];
  for (int k = 0; k < 7; ++k) {
    tpd desc{};
    int used = 0;
    v[k] = sgetg(p, &desc, &used, kUnits[k]);
    if (desc.gf == 0 || used <= 0 || !std::isfinite(v[k])) return false;
    p += used;
  }
  // The parameters are stored only after all seven have read, so a bad number leaves out.p
  // unchanged; t0 may already be new.
  out.p.tx = v[0];
  out.p.ty = v[1];
  out.p.tz = v[2];
  out.p.ds = v[3];
  out.p.rx = v[4];
  out.p.ry = v[5];
  out.p.rz = v[6];
  return true;
}

bool read_epoch_after_comma(std::string_view line, double& days) {
  const auto comma = line.find(',');
  if (comma == std::string_view::npos) return false;
  // The copy supplies the terminating NUL that a string_view does not promise.
  const std::string rest(line.substr(comma + 1));
  double d = 0.0;
  int used = 0, term = 0;
  if (sgetdt(rest.c_str(), &d, &used, &term) < 0.0) return false;
  days = d;
  return true;
}

// With tx 0.010, a rate of 0.002 and k = 5, tx becomes 0.020; k = -1 subtracts q.
void add_scaled(hlm_par& p, const hlm_par& q, double k) {
  p.ds += k * q.ds;
  p.tx += k * q.tx;
  p.ty += k * q.ty;
  p.tz += k * q.tz;
  p.rx += k * q.rx;
  p.ry += k * q.ry;
  p.rz += k * q.rz;
}

// For a seven-parameter transformation with small values, changing all signs gives the inverse to
// first order only; products of parameters are neglected.
void negate(hlm_par& p) {
  p.ds = -p.ds;
  p.tx = -p.tx;
  p.ty = -p.ty;
  p.tz = -p.tz;
  p.rx = -p.rx;
  p.ry = -p.ry;
  p.rz = -p.rz;
}

}  // namespace gk::itrf
