// tr_DSFL: a DSFL map file into another coordinate system.
//
// DSFL is a stream of commands, each introduced by '%'. A first pass reads the header (%H1
// system, %H2 height system, %H3 layout) and builds the input label; the second pass copies the
// file command by command, rewriting the header for the output system and transforming every
// coordinate of the point, line and area commands through gd_trans (the points of a line or area
// command in batches through gd_trans_n, with the same results). The input is outside
// input: names, numbers and attribute names are bounded, every malformed item counts as a
// syntax error, and the result says whether the output holds every point.
//
// The file is read through one buffer and written through another, so memory does not grow
// with the file.
#include <sys/stat.h>

#include <algorithm>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "geokern.h"
#include "labels/latin1.hpp"
#include "translators/decimal.hpp"

namespace {

struct SystemRow {
  int code;
  const char* label;
  const char* dsfl;
};
constexpr SystemRow kSystems[] = {
    {0, "s34s", "S34S"},           {1, "s34j", "S34J"},           {2, "s34b", "S34B"},
    {3, "s45b", "S45B"},           {4, "utm32_ed50", "U32"},      {5, "utm33_ed50", "U33"},
    {6, "utm32_euref89", "U32E"},  {7, "utm33_euref89", "U33E"},  {6, "utm32_wgs84", "U32W"},
    {7, "utm33_wgs84", "U33W"},    {8, "kp2000j", "KP2000J"},     {9, "kp2000s", "KP2000S"},
    {10, "kp2000b", "KP2000B"},    {11, "local", "LOK"},
};
constexpr int kLocal = 11;
constexpr SystemRow kHeights[] = {
    {13, "h_dvr90", "DVR90"}, {14, "h_dnn", "DNNGI"}, {15, "h_gi50", "DNNGI"}, {16, "h_gm91", "DNNGM"},
};

enum Kind { kSystem, kHeight, kLayout, kFrame4, kFrame5, kOffset, kNoHeight, kPoint, kList, kEnd, kOther };
constexpr struct {
  const char* pattern;
  Kind kind;
} kCommands[] = {
    {"H1 ", kSystem}, {"H2 ", kHeight}, {"H3 ", kLayout}, {"H4 ", kFrame4}, {"H5 ", kFrame5},
    {"H6 ", kOffset}, {"H9 ", kNoHeight}, {"T", kPoint}, {"P1K", kPoint}, {"L*K", kList},
    {"F*K", kList},   {"S", kEnd},
};

constexpr std::size_t kNameMax = 20;     // command names of the second pass
constexpr std::size_t kFirstKeep = 100;  // characters of a command kept by the first pass
constexpr std::size_t kFirstName = 10;   // characters of a name in the first pass
constexpr std::size_t kTokenMax = 64;    // a number or an attribute name
constexpr std::size_t kTextKeep = 256;   // text of a command read for its numbers

bool space(int c) { return c >= 0 && gk::latin1::is_space(static_cast<unsigned char>(c)); }

// Buffered reading with one character of look-ahead.
class Input {
 public:
  explicit Input(std::FILE* f) : f_(f), buf_(new unsigned char[kSize]) {}
  int get() {
    if (pos_ == len_) {
      len_ = std::fread(buf_.get(), 1, kSize, f_);
      pos_ = 0;
      if (len_ == 0) return EOF;
    }
    return buf_[pos_++];
  }
  // Takes the digits that follow in the buffer (not beyond it), the first `room` of them to dst;
  // returns how many were taken. The character behind them is still to be read.
  std::size_t digits(char* dst, std::size_t room) {
    std::size_t k = 0;
    while (pos_ < len_ && static_cast<unsigned>(buf_[pos_] - '0') < 10) {
      if (k < room) dst[k] = static_cast<char>(buf_[pos_]);
      ++k;
      ++pos_;
    }
    return k;
  }
  void rewind() {
    std::rewind(f_);
    pos_ = len_ = 0;
  }
  bool failed() const { return std::ferror(f_) != 0; }

 private:
  static constexpr std::size_t kSize = 1 << 16;
  std::FILE* f_;
  std::unique_ptr<unsigned char[]> buf_;
  std::size_t pos_ = 0, len_ = 0;
};

// Buffered writing; a failed write is remembered.
class Output {
 public:
  explicit Output(std::FILE* f) : f_(f), buf_(new char[kRoom]) {}
  void put(std::string_view s) {
    if (s.size() > kRoom - n_) flush();
    if (s.size() > kRoom) {
      if (std::fwrite(s.data(), 1, s.size(), f_) != s.size()) failed_ = true;
      return;
    }
    std::memcpy(buf_.get() + n_, s.data(), s.size());
    n_ += s.size();
    if (n_ >= kSize) flush();
  }
  void put(char c) {
    buf_[n_++] = c;  // n_ < kSize < kRoom between calls
    if (n_ >= kSize) flush();
  }
  void printf(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    const int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    if (n > 0) put(std::string_view(buf, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buf - 1)));
  }
  // x as "%.3f", with a leading blank unless negative when `blank` ("% .3f"); written in place.
  void fixed(double x, int decimals, bool blank) {
    if (kRoom - n_ < kNumberRoom + 1) flush();
    char* const at = buf_.get() + n_;
    char* const text = blank ? at + 1 : at;
    char* const end = gk::decimal::fixed(text, text + kNumberRoom, x, decimals);
    if (end == nullptr) return put("nan");
    std::size_t n = static_cast<std::size_t>(end - text);
    if (blank) {
      if (*text != '-') {
        *at = ' ';
        ++n;
      } else {
        std::memmove(at, text, n);
      }
    }
    n_ += n;
    if (n_ >= kSize) flush();
  }
  void flush() {
    if (n_ > 0 && std::fwrite(buf_.get(), 1, n_, f_) != n_) failed_ = true;
    n_ = 0;
  }
  bool close() {
    flush();
    const bool ok = !failed_ && std::ferror(f_) == 0;
    return (std::fclose(f_) == 0) && ok;
  }

 private:
  static constexpr std::size_t kSize = 1 << 16;           // written out when reached
  static constexpr std::size_t kNumberRoom = 400;          // the longest fixed text
  static constexpr std::size_t kRoom = kSize + 2 * kNumberRoom;
  std::FILE* f_;
  std::unique_ptr<char[]> buf_;
  std::size_t n_ = 0;
  bool failed_ = false;
};

// A strict decimal number: an optional sign, digits, at most one point.
bool parse_number(std::string_view t, double* v) {
  return gk::decimal::parse(t.data(), t.data() + t.size(), v) && std::isfinite(*v);
}

class Translation {
 public:
  Translation(const geo_lab* out_lab, std::string& err) : out_lab_(out_lab), err_(err) {}
  ~Translation() {
    if (in_f_ != nullptr) std::fclose(in_f_);
    if (out_ != nullptr) out_->close();
    geoid_c(&set_, 0, nullptr);
  }
  Translation(const Translation&) = delete;
  Translation& operator=(const Translation&) = delete;

  int run(const char* in_path, const char* out_path);
  // Closes the files; a file not read or written to its end turns result into -50 or -51.
  int close(int result, const char* in_path, const char* out_path) {
    const bool read = in_ == nullptr || !in_->failed();
    const bool written = out_ == nullptr || out_->close();
    out_.reset();
    if (!written) {
      say("Cannot write output file: %s\n", out_path);
      return -51;
    }
    if (!read) {
      say("\nCannot read infile: %s\n  ", in_path);
      return -50;
    }
    return result;
  }

 private:
  // --- messages
  void say(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
    char buf[GK_TRANSLATE_MSG_LNG];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    err_ = buf;
  }
  void append(const char* text) { err_ += text; }

  // Ends a translation that has an output: "\n\n" to it, then code.
  int abort(int code) {
    out_->put("\n\n");
    return code;
  }

  int first_pass();
  int second_pass();
  int finish();

  // --- second pass reading
  bool read_name();
  void skip_text();
  void copy_text();
  int read_values(double* v, int max);
  void header() { out_->printf("%c%-5s%c", '%', name_.c_str(), end_char_); }

  bool data_check();
  void point_command();
  void list_command();
  void input_point(const double* v, double* N, double* E, double* H, bool* no_height) const;
  void check_frame(double N, double E);
  void settle(int st, double n, double e, double h, bool no_height, bool write_single);
  void transform(const double* v);
  void queue(const double* v);
  void flush_points();
  void frame();

  const geo_lab* out_lab_;
  std::string& err_;
  std::FILE* in_f_ = nullptr;
  std::unique_ptr<Input> in_;
  std::unique_ptr<Output> out_;
  geo_lab in_lab_{};
  geoid_set set_{};
  const SystemRow* in_sys_ = nullptr;
  const SystemRow* in_h_ = nullptr;
  const SystemRow* out_sys_ = nullptr;
  const SystemRow* out_h_ = nullptr;
  bool d3_ = false, swap_ = false, h1_ = false, h2_ = false, h3_ = false, h4_ = false, h5_ = false;
  bool h9_ = false, h6_failed_ = false, frame_ready_ = false, data_ok_ = false, stop_ = false;
  bool illegal_ = false;
  double f4_[3] = {0, 0, 0}, f5_[3] = {0, 0, 0}, offset_[3] = {0, 0, 0}, no_height_ = 0;
  int syntax_ = 0, frame_errors_ = 0, transf_errors_ = 0;
  int dim_ = 2;
  // second pass command
  std::string name_;
  char end_char_ = '_';
  bool text_done_ = false;  // the '%' behind the command (or the end of the file) was read
  bool at_eof_ = false;
  // points of a list command held for one gd_trans_n call (see flush_points)
  static constexpr std::size_t kBatch = 256;
  struct Pending {
    std::size_t count = 0;
    double n[kBatch], e[kBatch], h[kBatch];
    bool no_height[kBatch];
    double no[kBatch], eo[kBatch], ho[kBatch];
    std::int32_t st[kBatch];
  } pending_;
};

int Translation::run(const char* in_path, const char* out_path) {
  in_f_ = in_path != nullptr ? std::fopen(in_path, "rb") : nullptr;
  if (in_f_ == nullptr) {
    say("\nCannot open infile: %s\n  ", in_path != nullptr ? in_path : "");
    return -50;
  }
  in_ = std::make_unique<Input>(in_f_);

  // Format test: six lines with fewer than two '%' are no DSFL.
  int lines = 0, percents = 0;
  for (int c; lines < 6 && (c = in_->get()) != EOF;) {
    if (c == '\n') ++lines;
    if (c == '%') ++percents;
  }
  if (lines > 5 && percents < 2) {
    say("FileFormat is probably NOT DSFL !");
    return -52;
  }
  in_->rewind();

  int J = first_pass();

  // Input label.
  if (h1_ && in_sys_ != nullptr && in_sys_->code < kLocal) {
    char text[2 * MLBLNG + 8];
    std::snprintf(text, sizeof text, "%s", in_sys_->label);
    int r = conv_lab(text, &in_lab_, "");
    if (r == CRD_LAB && h2_ && in_h_ != nullptr) {
      char mlb[MLBLNG + 1] = {};
      std::memcpy(mlb, in_lab_.u_c_lab.mlb, MLBLNG);
      const int sep = in_lab_.u_c_lab.sepix;
      if (sep >= 0 && sep < MLBLNG) mlb[sep] = 'H';
      std::snprintf(text, sizeof text, "%s_%s", mlb, in_h_->label);
      r = conv_lab(text, &in_lab_, "");
    }
    if (r != CRD_LAB) {
      say("NO CRD label: %s\n", text);
      return -60;
    }
  }
  if (J < 0) return J;
  if (h1_ && in_sys_ != nullptr && in_sys_->code >= kLocal) {
    // A local system has no label: its coordinates cannot be transformed.
    say("NO CRD label: %s\n", in_sys_->label);
    return -60;
  }

  // Output.
  struct stat si {}, so {};
  const bool same = out_path != nullptr && ::stat(out_path, &so) == 0 && ::fstat(fileno(in_f_), &si) == 0 &&
                    si.st_dev == so.st_dev && si.st_ino == so.st_ino;
  std::FILE* of = (out_path != nullptr && !same) ? std::fopen(out_path, "w") : nullptr;
  if (of == nullptr) {
    say(same ? "Output file is the input file: %s\n" : "Cannot open output file: %s\n",
        out_path != nullptr ? out_path : "");
    J = -51;
  } else {
    out_ = std::make_unique<Output>(of);
  }
  if (h2_ != d3_) {
    append("Main system NOT ok\n");
    J = -65;
  }
  if (out_lab_ == nullptr || out_lab_->u_c_lab.lab_type != CRD_LAB) {
    append("Slave system NOT CRD_lab\n");
    J = -66;
  }
  if (J != 0) return J;

  err_.clear();
  syntax_ = frame_errors_ = transf_errors_ = 0;
  dim_ = d3_ ? 3 : 2;
  if (!(h1_ && h3_)) {
    say("Error in H1/H2/H3 in DSFL-Format");
    return abort(-69);
  }
  const crd_lab& o = out_lab_->u_c_lab;
  if ((o.h_ix > 0) != d3_) {
    say(d3_ ? "\n***input 3d DIM and no OUTHEIGHT LABEL" : "\n***input 2d DIM and OUTHEIGHT LABEL");
    return abort(-67);
  }
  char copy[MLBLNG + 1] = {};
  std::memcpy(copy, o.mlb, MLBLNG);
  if (o.sepix >= 0 && o.sepix < MLBLNG) copy[o.sepix] = '_';
  for (const SystemRow& r : kSystems) {
    if (std::strncmp(copy, r.label, std::strlen(r.label)) == 0) {
      out_sys_ = &r;
      break;
    }
  }
  if (o.h_ix > 0 && o.h_ix < MLBLNG)
    for (const SystemRow& r : kHeights)
      if (std::strcmp(copy + o.h_ix, r.label) == 0) {
        out_h_ = &r;
        break;
      }
  if (out_sys_ == nullptr || out_sys_->code >= kLocal || (o.h_ix > 0 && out_h_ == nullptr)) {
    char mlb[MLBLNG + 1] = {};
    std::memcpy(mlb, o.mlb, MLBLNG);
    say("The system <%s> cannot be used in DSFL-Format", mlb);
    return abort(-66);
  }

  const int second = second_pass();
  if (second != 0) return abort(second);
  return finish();
}

int Translation::first_pass() {
  int c;
  while ((c = in_->get()) != EOF && c != '%') {
  }
  if (c == EOF) return 0;
  int line = 0, J = 0;
  bool more = true;
  while (more && J == 0) {
    std::string text;
    for (;;) {
      c = in_->get();
      if (c == EOF) {
        more = false;
        break;
      }
      if (c == '%') break;
      if (c == '\n') ++line;
      if (text.size() < kFirstKeep) text.push_back(static_cast<char>(c));
    }
    std::size_t i = 0;
    while (i < text.size() && space(static_cast<unsigned char>(text[i]))) ++i;
    std::string name;
    while (i < text.size() && !space(static_cast<unsigned char>(text[i]))) {
      if (name.size() < kFirstName) name.push_back(text[i]);
      ++i;
    }
    std::string arg;
    for (; i < text.size(); ++i)
      if (!space(static_cast<unsigned char>(text[i]))) arg.push_back(text[i]);
    if (name == "H1") {
      if (h1_) {
        say("DSFL command %%H1 twice\n");
        J = -53;
        continue;
      }
      h1_ = true;
      for (const SystemRow& r : kSystems)
        if (arg == r.dsfl) {
          in_sys_ = &r;
          break;
        }
      if (in_sys_ == nullptr) {
        say("H1 command in line %d : no DSFLlabel : %s", line, arg.c_str());
        J = -58;
      }
    } else if (name == "H2") {
      if (h2_) {
        say("DSFL command %%H2 twice\n");
        J = -54;
        continue;
      }
      for (const SystemRow& r : kHeights)
        if (arg == r.dsfl) {
          in_h_ = &r;
          break;
        }
      if (in_h_ == nullptr) {
        say("H2 command in line %d : no DSFL_Hlabel : %s", line, arg.c_str());
        J = -59;
      } else {
        h2_ = true;
      }
    } else if (name == "H3") {
      more = false;
      if (!h1_ || in_sys_ == nullptr) {
        say("DSFL command %%H3 before %%H1\n");
        J = -61;
        continue;
      }
      d3_ = arg.size() == 3;
      const std::string two = arg.substr(0, 2);
      if (in_sys_->code <= 3) {
        if (two == "YX" || two == "XY") {
          swap_ = two == "XY";
          h3_ = true;
        } else {
          say(" lineno %d : S34 layout should be YX or XY\n", line);
          J = -62;
        }
      } else {
        if (two == "NE" || two == "EN") {
          swap_ = two == "EN";
          h3_ = true;
        } else {
          say("Line %-5d : UTM layout should be NE or EN\n", line);
          J = -63;
        }
      }
    }
  }
  return J;
}

// Reads the next name of the second pass; false at the end of the file.
bool Translation::read_name() {
  int c;
  do {
    c = in_->get();
  } while (space(c));
  name_.clear();
  text_done_ = false;
  bool cut = false;
  for (;; c = in_->get()) {
    if (c == EOF) {
      at_eof_ = true;
      text_done_ = true;
      break;
    }
    if (c == '%') {
      text_done_ = true;
      break;
    }
    if (space(c)) {
      end_char_ = static_cast<char>(c);
      break;
    }
    if (name_.size() < kNameMax) {
      name_.push_back(static_cast<char>(c));
    } else if (!cut) {
      cut = true;
      ++syntax_;
      say("Command too long");
    }
  }
  return !(name_.empty() && at_eof_);
}

void Translation::skip_text() {
  if (text_done_) return;
  for (int c; (c = in_->get()) != EOF;)
    if (c == '%') {
      text_done_ = true;
      return;
    }
  at_eof_ = text_done_ = true;
}

void Translation::copy_text() {
  if (text_done_) return;
  for (int c; (c = in_->get()) != EOF;) {
    if (c == '%') {
      text_done_ = true;
      return;
    }
    out_->put(static_cast<char>(c));
  }
  at_eof_ = text_done_ = true;
}

// The numbers at the start of the command's text (the rest of it is read and dropped).
int Translation::read_values(double* v, int max) {
  std::string text;
  if (!text_done_) {
    for (int c; (c = in_->get()) != EOF;) {
      if (c == '%') {
        text_done_ = true;
        break;
      }
      if (text.size() < kTextKeep) text.push_back(static_cast<char>(c));
    }
    if (!text_done_) at_eof_ = text_done_ = true;
  }
  int n = 0;
  std::size_t i = 0;
  while (n < max) {
    while (i < text.size() && space(static_cast<unsigned char>(text[i]))) ++i;
    const std::size_t start = i;
    while (i < text.size() && !space(static_cast<unsigned char>(text[i]))) ++i;
    if (i == start || !parse_number(std::string_view(text).substr(start, i - start), &v[n])) break;
    ++n;
  }
  return n;
}

// The first data command needs a complete header.
bool Translation::data_check() {
  if (data_ok_) return true;
  if (h1_ && h3_ && !h6_failed_) {
    data_ok_ = true;
    return true;
  }
  stop_ = true;
  if (!h6_failed_) {
    // The points that follow are not written: the result must not say all went well.
    ++syntax_;
    say("DSFL data before %%H1 and %%H3\n");
  }
  return false;
}

// The input point of the values v (file order): northing first, offset added, the height 30
// in two dimensions or when it is the no-height value (which the output then keeps).
void Translation::input_point(const double* v, double* N, double* E, double* H, bool* no_height) const {
  *N = v[0] + offset_[0];
  *E = v[1] + offset_[1];
  *H = 30.0;
  *no_height = false;
  if (d3_) {
    if (h9_ && v[2] == no_height_) {
      *no_height = true;
    } else {
      *H = v[2] + offset_[2];
    }
  }
  if (swap_) std::swap(*N, *E);
}

void Translation::check_frame(double N, double E) {
  // The frame is kept in the same axis order (northing first).
  if (frame_ready_ && (N < f5_[0] || N > f4_[0] || E < f5_[1] || E > f4_[1])) {
    ++frame_errors_;
    say("Min/Max error\n");
  }
}

// What the status st of a point makes of it: the point written (as a single-point command when
// asked), counted as an error, or the translation stopped.
void Translation::settle(int st, double n, double e, double h, bool no_height, bool write_single) {
  if (st == ST_ILLEGAL) {
    say("\nIllegal Transformation\nTransformation stopped");
    illegal_ = stop_ = true;
    return;
  }
  if (st != 0) {
    ++transf_errors_;
    return;
  }
  if (no_height) h = no_height_;
  // "%c%-5s %.3f %.3f[ %.3f]" for a single point, " %.3f %.3f %.3f" or "% .3f% .3f" in lists.
  if (write_single) out_->printf("%c%-5s", '%', name_.c_str());
  const bool blank = !write_single && !d3_;
  const double values[3] = {n, e, h};
  for (int k = 0; k < dim_; ++k) {
    if (!blank) out_->put(' ');
    out_->fixed(values[k], 3, blank);
  }
  out_->put('\n');
}

// A single-point command through gd_trans.
void Translation::transform(const double* v) {
  double N, E, H;
  bool no_height;
  input_point(v, &N, &E, &H, &no_height);
  check_frame(N, E);
  double n, e, h, g;
  const int st = gd_trans(&in_lab_, out_lab_, N, E, H, &n, &e, &h, &g, 0, &set_, "", nullptr);
  settle(st, n, e, h, no_height, true);
}

// A point of a list, held until the batch is full or something else is to be written or said.
void Translation::queue(const double* v) {
  Pending& p = pending_;
  input_point(v, &p.n[p.count], &p.e[p.count], &p.h[p.count], &p.no_height[p.count]);
  if (++p.count == kBatch) flush_points();
}

// The held points through one gd_trans_n call, then each in file order exactly as a single
// gd_trans would have left it: frame check, message, count, output line.
void Translation::flush_points() {
  Pending& p = pending_;
  if (p.count == 0) return;
  const std::size_t m = p.count;
  p.count = 0;
  gd_trans_n(&in_lab_, out_lab_, m, p.n, 0, p.e, 0, p.h, 0, p.no, 0, p.eo, 0, p.ho, 0, nullptr, 0,
             p.st, 0, 0, &set_, "", nullptr);
  for (std::size_t i = 0; i < m; ++i) {
    check_frame(p.n[i], p.e[i]);
    settle(p.st[i], p.no[i], p.eo[i], p.ho[i], p.no_height[i], false);
  }
}

void Translation::point_command() {
  if (!data_check()) return skip_text();
  double v[3] = {0, 0, 0};
  if (read_values(v, dim_) < dim_) {
    ++syntax_;
    say("Height missing/requested\n");
    return;
  }
  transform(v);
}

void Translation::list_command() {
  if (!data_check()) return skip_text();
  header();
  // A number of at most kTokenMax characters (longer ones are cut), kept without allocation.
  struct Token {
    char text[kTokenMax];
    std::size_t n = 0;
    bool empty() const { return n == 0; }
    std::size_t size() const { return n; }
    void clear() { n = 0; }
    void push_back(char c) { text[n++] = c; }
    std::string_view view() const { return {text, n}; }
  } token;
  bool digits = false, sign = false, point = false;
  bool attribute = false;   // the next token is an attribute's value
  bool line_open = false;   // an attribute stands on the current output line
  bool marked = false;
  std::string attr;
  double v[3] = {0, 0, 0};
  int count = 0;
  auto end_token = [&](int delimiter) {
    if (token.empty()) {
      if (delimiter == '\n' && line_open) {
        flush_points();
        out_->put('\n');
        line_open = false;
      }
      return;
    }
    double x = 0;
    const bool ok = digits && parse_number(token.view(), &x);
    token.clear();
    digits = sign = point = false;
    if (!ok) {
      marked = true;
      return;
    }
    if (attribute) {
      attribute = false;
      flush_points();
      if (line_open) out_->put(',');
      out_->printf(" %s ", attr.c_str());
      out_->fixed(x, 3, false);
      line_open = true;
      return;
    }
    v[count++] = x;
    if (count == dim_) {
      count = 0;
      // The line of an attribute ends before the first point written after it.
      if (line_open) {
        flush_points();
        out_->put('\n');
        line_open = false;
      }
      queue(v);
    }
  };
  if (text_done_) return;
  for (;;) {
    int c = in_->get();
    if (c == EOF || c == '%') {
      end_token(c);
      text_done_ = true;
      at_eof_ = c == EOF;
      break;
    }
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      end_token(c);
      continue;
    }
    if (c >= '0' && c <= '9') {
      if (token.size() < kTokenMax) token.push_back(static_cast<char>(c));
      // the rest of the run of digits at once, as the line above would take them one by one
      token.n += std::min(in_->digits(token.text + token.n, kTokenMax - token.n), kTokenMax - token.n);
      digits = true;
      continue;
    }
    if (c == '+' || c == '-' || c == '.') {
      const bool bad = c == '.' ? point : (sign || digits);
      if (bad || token.size() >= kTokenMax) {
        ++syntax_;
        skip_text();
        break;
      }
      (c == '.' ? point : sign) = true;
      token.push_back(static_cast<char>(c));
      continue;
    }
    if (c == 'A' || c == 'H' || c == 'R') {
      flush_points();  // their messages and lines come before the attribute's
      if (digits) {
        ++syntax_;
        say("Digits recorded before R/H/A\n");
        stop_ = true;
      }
      token.clear();
      digits = sign = point = false;
      count = 0;  // the partial point is dropped
      attr.assign(1, static_cast<char>(c));
      int d;
      while ((d = in_->get()) != EOF && d != '%' && !space(d))
        if (attr.size() < kTokenMax) attr.push_back(static_cast<char>(d));
      attribute = true;
      if (d == EOF || d == '%') {
        text_done_ = true;
        at_eof_ = d == EOF;
        break;
      }
      end_token(d);
      continue;
    }
    marked = true;
  }
  flush_points();
  if (marked) ++syntax_;
}

void Translation::frame() {
  // %H4 the larger, %H5 the smaller of each coordinate.
  for (int k = 0; k < 3; ++k)
    if (f4_[k] < f5_[k]) std::swap(f4_[k], f5_[k]);
  const double corners[4][2] = {{f4_[0], f4_[1]}, {f4_[0], f5_[1]}, {f5_[0], f5_[1]}, {f5_[0], f4_[1]}};
  double nmin = 0, nmax = 0, emin = 0, emax = 0;
  int good = 0, counted = 0;
  for (const auto& c : corners) {
    double n, e, h, g;
    const int st = gd_trans(&in_lab_, out_lab_, c[0], c[1], 0.0, &n, &e, &h, &g, 0, &set_, "", nullptr);
    if (st == 0) {
      if (good++ == 0) {
        nmin = nmax = n;
        emin = emax = e;
      } else {
        nmin = std::min(nmin, n), nmax = std::max(nmax, n);
        emin = std::min(emin, e), emax = std::max(emax, e);
      }
    } else if (st == ST_ILLEGAL) {
      say("\nIllegal Transformation\nTransformation stopped");
      illegal_ = stop_ = true;
      return;
    } else if (st != -1 && st != -100) {
      ++counted;
    }
  }
  // No corner transformed at all: there is no frame to write, which the result must show.
  if (good == 0 && counted == 0) counted = 1;
  if (counted > 0) {
    transf_errors_ += counted;
    return;
  }
  frame_ready_ = true;
  out_->printf("%-6s %.0f %.0f", "%H4", nmax, emax);
  if (d3_) out_->printf(" %.0f", f4_[2]);
  out_->put('\n');
  out_->printf("%-6s %.0f %.0f", "%H5", nmin, emin);
  if (d3_) out_->printf(" %.0f", f5_[2]);
  out_->put('\n');
}

int Translation::second_pass() {
  h1_ = h2_ = h3_ = false;
  in_->rewind();
  at_eof_ = false;
  int c;
  while ((c = in_->get()) != EOF && c != '%') {
  }
  if (c == EOF) return 0;
  while (!stop_ && !at_eof_) {
    if (!read_name()) break;
    if (name_.empty()) continue;
    std::string key = name_;
    if ((key[0] == 'L' || key[0] == 'F') && key.size() >= 3 && key[2] == 'K') key[1] = '*';
    if (key.size() >= 2 && key[0] == 'T' && key[1] == 'T') key[0] = 'Z';
    key += ' ';
    Kind kind = kOther;
    for (const auto& row : kCommands)
      if (key.compare(0, std::strlen(row.pattern), row.pattern) == 0) {
        kind = row.kind;
        break;
      }
    switch (kind) {
      case kSystem:
        if (h1_) {
          say("DSFL command %%H1 twice\n");
          return -53;
        }
        header();
        out_->printf("%s\n", out_sys_->dsfl);
        skip_text();
        h1_ = true;
        break;
      case kHeight:
        if (h2_) {
          say("DSFL command %%H2 twice\n");
          return -54;
        }
        h2_ = true;
        skip_text();
        if (out_h_ == nullptr) {  // behind %H3 of a file without heights
          ++syntax_;
          say("DSFL command %%H2 in a file without heights\n");
          break;
        }
        header();
        out_->printf("%s\n", out_h_->dsfl);
        break;
      case kLayout:
        if (h3_) {
          say("DSFL command %%H3 twice\n");
          return -55;
        }
        skip_text();
        out_->printf("%-6s %s%s\n", "%H3", out_sys_->code <= 3 ? "YX" : "NE",
                     d3_ ? (out_sys_->code <= 3 ? "Z" : "H") : "");
        h3_ = true;
        break;
      case kFrame4:
      case kFrame5: {
        const bool four = kind == kFrame4;
        if (!(h1_ && h3_)) {
          ++syntax_;
          say("DSFL command H4/H5 before H1, H3\n");
          skip_text();
          break;
        }
        if (four ? h4_ : h5_) {
          say(four ? "DSFL command %%H4 twice\n" : "DSFL command %%H5 twice\n");
          return four ? -56 : -57;
        }
        double v[3] = {0, 0, 0};
        if (read_values(v, dim_) < dim_) {
          ++syntax_;
          say("Height missing/requested\n");
          break;
        }
        if (swap_) std::swap(v[0], v[1]);
        std::memcpy(four ? f4_ : f5_, v, sizeof v);
        (four ? h4_ : h5_) = true;
        if (h4_ && h5_) frame();
        break;
      }
      case kOffset: {
        double v[3] = {0, 0, 0};
        if (read_values(v, dim_) < dim_) {
          ++syntax_;
          say("Command H6 Height missing/req\n");
          h6_failed_ = true;
          break;
        }
        std::memcpy(offset_, v, sizeof v);
        out_->printf("%-6s %.*f %.*f", "%H6", 3, 0.0, 3, 0.0);
        if (d3_) out_->printf(" %.*f", 3, 0.0);
        out_->put('\n');
        break;
      }
      case kNoHeight: {
        double v = 0;
        if (read_values(&v, 1) < 1) {
          ++syntax_;
          say("Command H9 value missing\n");
          break;
        }
        h9_ = true;
        no_height_ = v;
        out_->printf("%-6s ", "%H9");
        out_->fixed(v, 3, false);
        out_->put('\n');
        break;
      }
      case kPoint:
        point_command();
        break;
      case kList:
        list_command();
        break;
      case kEnd:
        out_->printf("%c%-5s\n", '%', name_.c_str());
        stop_ = true;
        break;
      case kOther:
        header();
        copy_text();
        break;
    }
  }
  return 0;
}

int Translation::finish() {
  out_->put("\n\n");
  if (illegal_) return -5;
  if (syntax_ == 0 && transf_errors_ == 0) return 0;
  append("Errors detected:\n");
  char buf[64];
  if (syntax_ > 0) {
    std::snprintf(buf, sizeof buf, "Syntax Errors : %d", syntax_);
    append(buf);
  }
  if (frame_errors_ > 0) {
    std::snprintf(buf, sizeof buf, "Frame Errors : %d", frame_errors_);
    append(buf);
  }
  if (transf_errors_ > 0) {
    std::snprintf(buf, sizeof buf, "Transf Errors : %d", transf_errors_);
    append(buf);
  }
  return -68;
}

}  // namespace

extern "C" GK_API int tr_DSFL(const char* in_path, const char* out_path, const geo_lab* out_lab,
                              char* err_txt) {
  std::string err;
  int r;
  try {
    auto t = std::make_unique<Translation>(out_lab, err);
    r = t->run(in_path, out_path);
    r = t->close(r, in_path, out_path);
  } catch (...) {
    err = "tr_DSFL: program error";
    r = ST_PROGRAM_FAULT;
  }
  if (err_txt != nullptr) std::snprintf(err_txt, GK_TRANSLATE_MSG_LNG, "%s", err.c_str());
  return r;
}
