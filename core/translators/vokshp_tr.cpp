// vokshp_tr: a shapefile data set (.shp, .shx, .dbf) into another coordinate system, with the
// .prj of the output system.
//
// The main file goes through the record walker (shp_walk.cpp); the index file is copied with
// the new box in its header; the attribute table is copied unchanged. Every failure but a
// missing .prj text removes the output files of this call: a main file cut short behind a
// header that gives the full length would read as a damaged data set, not as a failure.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "geokern.h"
#include "translators/shp_walk.hpp"

namespace {

constexpr double kDegree = 57.29577951308232;  // degrees per radian

// The four members of a data set: the path with its last ".shp" replaced.
struct Paths {
  std::string shp, shx, dbf, prj;
  bool set(const char* path) {
    if (path == nullptr) return false;
    const std::string p(path);
    const std::size_t at = p.rfind(".shp");
    if (at == std::string::npos) return false;
    auto with = [&](const char* ext) { return p.substr(0, at) + ext + p.substr(at + 4); };
    shp = p;
    shx = with(".shx");
    dbf = with(".dbf");
    prj = with(".prj");
    return true;
  }
};

bool degrees(const geo_lab* lab) {
  if (lab == nullptr || lab->u_c_lab.lab_type != CRD_LAB || lab->u_c_lab.cstm != 2) return false;
  tpd d;
  std::memcpy(&d, &lab->u_c_lab.B0_tpd, sizeof d);
  return !(d.gf == 2 && d.tf == 3);
}

// The vertices of a chunk through one gd_trans_n call, with the plan the driver keeps for the
// two labels. The walk stops at the first vertex (in file order) whose status gd_trans would
// refuse, with that vertex's report: the points behind it in the chunk are transformed too,
// but the output of a failed call is removed anyway.
class Driver final : public gk::shp::Points {
 public:
  Driver(const geo_lab* in, const geo_lab* out, std::string& msg)
      : in_(in), out_(out), deg_in_(degrees(in)), deg_out_(degrees(out)), msg_(msg) {}
  ~Driver() override { geoid_c(&set_, 0, nullptr); }
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  int transform(gk::shp::Chunk& c) override {
    const auto n = static_cast<std::size_t>(c.n);
    if (deg_in_)
      for (std::size_t i = 0; i < n; ++i) {
        c.y[i] /= kDegree;
        c.x[i] /= kDegree;
      }
    const int worst = gd_trans_n(in_, out_, n, c.y, 0, c.x, 0, c.zmode ? c.z : nullptr, 0, n_, 0,
                                 e_, 0, h_, 0, nullptr, 0, st_, 0, 0, &set_, "", nullptr);
    if (worst < ST_TOLERANCE) {
      for (std::size_t i = 0; i < n; ++i) {
        if (st_[i] >= ST_TOLERANCE) continue;
        char report[GK_STATUS_LNG];
        s_status(report, "vokshp_tr", st_[i], "non", "", c.y[i], c.x[i]);
        msg_ = report;
        return st_[i];
      }
      // A status of the call rather than of a point: reported as gd_trans would for the first.
      char report[GK_STATUS_LNG];
      s_status(report, "vokshp_tr", worst, "non", "", c.y[0], c.x[0]);
      msg_ = report;
      return worst;
    }
    const double f = deg_out_ ? kDegree : 1.0;
    for (std::size_t i = 0; i < n; ++i) {
      c.x[i] = e_[i] * f;
      c.y[i] = n_[i] * f;
    }
    if (c.zmode) std::memcpy(c.z, h_, n * sizeof(double));
    return 0;
  }

 private:
  const geo_lab* in_;
  const geo_lab* out_;
  bool deg_in_, deg_out_;
  std::string& msg_;
  geoid_set set_{};
  double n_[gk::shp::kChunk], e_[gk::shp::kChunk], h_[gk::shp::kChunk];
  std::int32_t st_[gk::shp::kChunk];
};

class Job {
 public:
  Job(char* msg) : msg_(msg) {
    if (msg_ != nullptr) msg_[0] = '\0';
  }
  ~Job() {
    for (int fd : fds_)
      if (fd >= 0) ::close(fd);
    if (!keep_)
      for (const std::string& p : created_) ::unlink(p.c_str());
  }
  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;

  int fail(int code, const char* fmt, ...) {
    if (msg_ != nullptr) {
      va_list ap;
      va_start(ap, fmt);
      std::vsnprintf(msg_, GK_TRANSLATE_MSG_LNG, fmt, ap);
      va_end(ap);
    }
    return code;
  }
  int fail_text(int code, const std::string& text) { return fail(code, "%s", text.c_str()); }

  int open_in(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
      ::close(fd);
      return -1;
    }
    if (fd >= 0) {
      fds_.push_back(fd);
      inputs_.push_back(st);
    }
    return fd;
  }
  // true when path names one of the opened input files.
  bool is_input(const std::string& path) const {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    for (const struct stat& in : inputs_)
      if (in.st_dev == st.st_dev && in.st_ino == st.st_ino) return true;
    return false;
  }
  int create(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd >= 0) {
      fds_.push_back(fd);
      created_.push_back(path);
    }
    return fd;
  }
  bool close_all() {
    bool ok = true;
    for (int& fd : fds_) {
      if (fd >= 0 && ::close(fd) != 0) ok = false;
      fd = -1;
    }
    return ok;
  }
  void keep() { keep_ = true; }

 private:
  char* msg_;
  std::vector<int> fds_;
  std::vector<struct stat> inputs_;
  std::vector<std::string> created_;
  bool keep_ = false;
};

// Copies n bytes of in from off to out at the same offset.
bool copy_bytes(gk::shp::Source& in, gk::shp::Sink& out, std::uint64_t off, std::uint64_t n) {
  unsigned char buf[1 << 15];
  while (n > 0) {
    const std::size_t k = static_cast<std::size_t>(std::min<std::uint64_t>(n, sizeof buf));
    if (!in.read(off, buf, k, 0) || !out.write(off, buf, k, 0)) return false;
    off += k;
    n -= k;
  }
  return out.flush();
}

const char* prj_text(int r) {
  switch (r) {
    case -6: return "program error";
    case -5: return "illegal geo_label";
    case -4: return "geo_lab unknown shape.prj format";
    case -3: return "def_shp.txt  is NOT a def_shp file";
    case -2: return "def_shp.txt  def file not found in geoid directory";
    default: return "fputshpprj: program error";
  }
}

int run(const char* in_path, const char* out_path, int two_d, const geo_lab* in_lab,
        const geo_lab* out_lab, int* count, char* msg) {
  if (count != nullptr) *count = 0;
  Job job(msg);
  Paths in, out;
  if (!in.set(in_path)) return job.fail(-98, "Input file not found: %s\n  ", in_path ? in_path : "");
  if (!out.set(out_path)) return job.fail(-99, "Output file not found: %s\n  ", out_path ? out_path : "");

  // Every input is looked for before anything is written.
  const int shp_in = job.open_in(in.shp);
  if (shp_in < 0) return job.fail(-98, "Input file not found: %s\n  ", in.shp.c_str());
  const int shx_in = job.open_in(in.shx);
  if (shx_in < 0) return job.fail(-98, "Input .SHX not found: %s\n  ", in.shx.c_str());
  const int dbf_in = job.open_in(in.dbf);
  if (dbf_in < 0) return job.fail(-98, "Input .DBF not found: %s\n  ", in.dbf.c_str());
  // Truncating an output that is also an input would destroy the input.
  for (const std::string* p : {&out.shp, &out.shx, &out.dbf, &out.prj})
    if (job.is_input(*p)) return job.fail(-99, "Output file is an input file: %s\n  ", p->c_str());

  const int shp_out = job.create(out.shp);
  if (shp_out < 0) return job.fail(-99, "Output file not found: %s\n  ", out.shp.c_str());
  const int shx_out = job.create(out.shx);
  if (shx_out < 0) return job.fail(-99, "Output .SHX not found: %s\n  ", out.shx.c_str());
  const int dbf_out = job.create(out.dbf);
  if (dbf_out < 0) return job.fail(-99, "Output .DBF not found: %s\n  ", out.dbf.c_str());

  // Main file.
  std::string report;
  gk::shp::WalkResult w;
  {
    auto src = gk::shp::file_source(shp_in);
    auto dst = gk::shp::file_sink(shp_out);
    Driver driver(in_lab, out_lab, report);
    // Heights go through the driver only between two labels that carry them; the driver would
    // give 0 for every height of a label without one.
    const bool heights = in_lab != nullptr && out_lab != nullptr &&
                         in_lab->u_c_lab.lab_type == CRD_LAB && out_lab->u_c_lab.lab_type == CRD_LAB &&
                         in_lab->u_c_lab.ncoord == 3 && out_lab->u_c_lab.ncoord == 3;
    w = gk::shp::walk(*src, *dst, two_d != 0 || !heights, driver);
  }
  if (w.code != 0 && !w.message.empty()) {  // the walker's own failure
    if (w.code == gk::shp::kWriteFailed)
      return job.fail(-97, "Output file not writeable: %s\n  ", out.shp.c_str());
    if (w.code == gk::shp::kReadFailed)
      return job.fail(-98, "Input file not found: %s\n  ", in.shp.c_str());
    return job.fail_text(-96, w.message);
  }
  if (w.code != 0) return job.fail_text(w.code, report);  // a vertex gd_trans refused

  // Index file: its header takes the new box (and the new Z range).
  {
    auto src = gk::shp::file_source(shx_in);
    auto dst = gk::shp::file_sink(shx_out);
    unsigned char h[100];
    if (src->size() < 100 || !src->read(0, h, 100, 0))
      return job.fail(-96, "\nIndex file too short for its header: %s", in.shx.c_str());
    const std::uint32_t words = (std::uint32_t{h[24]} << 24) | (std::uint32_t{h[25]} << 16) |
                                (std::uint32_t{h[26]} << 8) | std::uint32_t{h[27]};
    const std::uint64_t length = 2 * static_cast<std::uint64_t>(words);
    if (length < 100 || length > src->size())
      return job.fail(-96, "\nIndex file length %llu in its header does not fit the file: %s",
                      static_cast<unsigned long long>(length), in.shx.c_str());
    std::memcpy(h + 36, w.header + 36, 32);
    if (w.zmode) std::memcpy(h + 68, w.header + 68, 16);
    if (!dst->write(0, h, 100, 0) || !copy_bytes(*src, *dst, 100, length - 100))
      return job.fail(-97, "Output file not writeable: %s\n  ", out.shx.c_str());
  }
  // Attribute table, unchanged.
  {
    auto src = gk::shp::file_source(dbf_in);
    auto dst = gk::shp::file_sink(dbf_out);
    if (!copy_bytes(*src, *dst, 0, src->size()))
      return job.fail(-97, "Output file not writeable: %s\n  ", out.dbf.c_str());
  }
  if (!job.close_all()) return job.fail(-97, "Output file not writeable: %s\n  ", out.shp.c_str());

  // Projection file.
  FILE* prj = std::fopen(out.prj.c_str(), "w");
  if (prj == nullptr) return job.fail(-99, "Output .PRJ not found: %s\n  ", out.prj.c_str());
  const int r = fputshpprj(prj, out_lab);
  const bool closed = std::fclose(prj) == 0;
  if (r < 0 || !closed) {
    // The data set is complete; only its .prj could not be written: keep the three files.
    ::unlink(out.prj.c_str());
    job.keep();
    return job.fail(-95, "%s", r < 0 ? prj_text(r) : prj_text(-6));
  }
  job.keep();
  const int points = static_cast<int>(w.points);
  if (count != nullptr) *count = points;
  return points;
}

}  // namespace

extern "C" GK_API int vokshp_tr(const char* in_shp, const char* out_shp, int two_d,
                                const geo_lab* in_lab, const geo_lab* out_lab, int* count,
                                char* msg) {
  try {
    return run(in_shp, out_shp, two_d, in_lab, out_lab, count, msg);
  } catch (...) {
    if (msg != nullptr) std::snprintf(msg, GK_TRANSLATE_MSG_LNG, "vokshp_tr: program error");
    return ST_PROGRAM_FAULT;
  }
}
