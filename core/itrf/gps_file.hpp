// The ITRF parameter file manager.gps: finding it, its sections and its five-line records.
// The file is outside input: every line is read with the bounded logical-line reader, every
// number must read, and the end of the file ends any section or record list.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "geokern.h"

namespace gk::itrf {

// Longest logical line read from manager.gps; a longer one ends the file for its readers.
inline constexpr std::size_t kGpsLine = 256;

// Path of manager.gps: the working directory's when usable (in_cwd true), else the table
// directory's; empty when neither exists or is empty.
std::string gps_path(bool* in_cwd);

// One open manager.gps; closes it on destruction.
class GpsFile {
 public:
  GpsFile() = default;
  GpsFile(const GpsFile&) = delete;
  GpsFile& operator=(const GpsFile&) = delete;
  ~GpsFile() { close(); }

  bool open(const std::string& path);
  void close();
  bool is_open() const { return f_ != nullptr; }

  // Next logical line without its line end; false at the end of the file (or a line too
  // long for kGpsLine, which ends the file likewise).
  bool next(std::string& line);

  // From the start of the file: the '#' header whose first `n` characters equal those of
  // `header`, then its "REC_TABLE" line; positions behind it. False (not found) at the end of
  // the file, at the header "stop  manager" or at a header without a REC_TABLE line.
  bool section(std::string_view header, std::size_t n);
  // The same for a plate-motion model: "std" takes the first header beginning "nnr_" that
  // continues from its first blank with "  manager  874"; any other name the header
  // "<name>  manager  874". `name` receives the model name of the header found.
  bool model_section(std::string_view wanted, bool standard, std::string& name);

 private:
  bool header_line(std::string& line);
  bool to_records();

  std::FILE* f_ = nullptr;
};

// The parameters of record line 4 (reference epoch, tx ty tz, D, rx ry rz) or the rates of
// line 5 (without epoch). Values in metres, dimensionless scale and radians; epoch in days from
// 2000-01-01 12:00. False when the date or any of the seven numbers does not read.
struct ParamLine {
  double t0 = 0.0;
  hlm_par p{};
};
bool read_params(std::string_view line, bool with_date, ParamLine& out);

// The realisation epoch after the comma of record line 2; false when there is none or it does
// not read (the target is then left as it is).
bool read_epoch_after_comma(std::string_view line, double& days);

// p += k q, parameter by parameter (the name is kept).
void add_scaled(hlm_par& p, const hlm_par& q, double k);
void negate(hlm_par& p);

}  // namespace gk::itrf
