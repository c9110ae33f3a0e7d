// The plate of a point: the plate found last first, then the quick tests (polar caps, inner
// boxes) of every plate, then the polygons a and then the polygons b of the plate file in
// record order, the first that holds the point (inside or on its boundary) winning.
//
// The plate file is read once per thread into memory (and again when another file comes); a
// polygon is read from that image, and skipped when the point lies outside its bounding box,
// where the polygon test could only say "outside". For points over the globe a grid of 1 degree
// cells helps after the quick tests: a cell that no polygon edge touches lies wholly inside the
// same records, and when exactly one record (or none) holds it, that is what the polygon passes
// give for every point of the cell; in other cells only the records whose polygons touch or
// hold the cell are tested, in order. A file whose polygons are not all readable one after the
// other gets no grid: every point takes the search in order.
//
// The plate found last is answered from the grid at once where none of its edges touches the
// cell. A polygon test walks only the edges that reach the point's latitude band (kept per
// polygon and band, in the polygon's order): the other edges cannot change the count.
//
// The stream of the caller is not asked about its file (fstat) on every call: while it is the
// stream the image came from and stands where the last look left it (at the end of the file),
// the image is used, and the file itself is looked at again every kLookEvery calls. A stream
// closed and another opened at the same address stands elsewhere (at its start, or after the
// records its opener read), so a new file is seen at once; a file rewritten under the same
// open stream is seen within kLookEvery calls.
#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

#include "engine/inpoly_walk.hpp"
#include "geokern.h"
#include "itrf/plate_file.hpp"
#include "itrf/srch_plate.hpp"

namespace {

namespace it = gk::itrf;
constexpr double kPi = std::numbers::pi;
constexpr double kDegPerRad = 57.29577951308232;
constexpr double kRadPerDeg = kPi / 180.0;

// Cell values of the grid.
constexpr int16_t kNone = -1;  // no record holds the cell
constexpr int16_t kSlow = -2;  // search in order
constexpr int kRows = 180, kCols = 360;
// Edges within this distance (radians, some metres) of a cell count as touching it, far above
// the tolerance of the polygon test on the boundary. GK_PLATES records fit the masks' 64 bits.
constexpr double kMargin = 1e-6;
static_assert(GK_PLATES <= 64);
// Latitude bands of the edge lists (radians: 0.05 degrees), and the margin by which an edge
// reaches into a neighbouring band, far above the rounding of a point's band.
constexpr double kBand = 0.05 * kRadPerDeg;
constexpr double kBandMargin = 1e-9;

bool quick(const plate_info& r, double B, double L) {
  const bool in_box = r.B_min <= B && B <= r.B_max && r.L_min <= L && L <= r.L_max;
  switch (r.type % 10) {
    case 1: return B >= r.cap_lat || in_box;
    case 3: return B <= r.cap_lat;
    case 4:
    case 5: return in_box;
    default: return false;
  }
}

double test_lon(const plate_info& r, double L) { return r.type == 5 ? v_red(L + kPi) : v_red(L); }

// 1 when the polygon holds the point, 0 when not, -1 when it cannot be read.
int holds(const it::PlateImage& img, long long adr, long long size, double B, double L) {
  it::Box box;
  const double* poly = img.polygon(adr, size, &box);
  if (poly == nullptr) return -1;
  if (box.outside(B, L)) return 0;
  return inpoly(poly, &B, &L) >= 0 ? 1 : 0;
}

// A polygon with its edges listed per latitude band.
class BandedPolygon {
 public:
  // False when the polygon cannot be read from the image.
  bool build(const it::PlateImage& img, long long adr, long long size) {
    poly_ = img.polygon(adr, size, &box_);
    if (poly_ == nullptr) return false;
    n_ = gk::engine::inpoly_vertices(poly_);
    off_.clear();
    edges_.clear();
    if (n_ <= 0) return true;
    const double* v = poly_ + 1;
    auto band = [](double b) { return std::floor((b + kPi / 2) / kBand); };
    auto range = [&](int cur, long& b0, long& b1) {
      const int next = cur + 1 == n_ ? 0 : cur + 1;
      if (std::isnan(v[2 * cur]) || std::isnan(v[2 * next])) {
        b0 = 0, b1 = bands_ - 1;  // such a vertex lies on every parallel for the walk
        return;
      }
      const double lo = std::fmin(v[2 * cur], v[2 * next]), hi = std::fmax(v[2 * cur], v[2 * next]);
      const double top = static_cast<double>(bands_ - 1);
      b0 = static_cast<long>(std::clamp(band(std::clamp(lo, -kPi, kPi) - kBandMargin) - first_, 0.0, top));
      b1 = static_cast<long>(std::clamp(band(std::clamp(hi, -kPi, kPi) + kBandMargin) - first_, 0.0, top));
    };
    // Bands over the polygon's latitudes (points elsewhere are outside its box).
    const double lo = std::isfinite(box_.b0) ? std::clamp(box_.b0, -kPi, kPi) : -kPi;
    const double hi = std::isfinite(box_.b1) ? std::clamp(box_.b1, -kPi, kPi) : kPi;
    first_ = band(lo - kBandMargin);
    bands_ = static_cast<long>(band(hi + kBandMargin) - first_) + 1;
    off_.assign(static_cast<std::size_t>(bands_) + 1, 0);
    long b0 = 0, b1 = 0;
    for (int cur = 0; cur < n_; ++cur) {
      range(cur, b0, b1);
      for (long b = b0; b <= b1; ++b) ++off_[static_cast<std::size_t>(b) + 1];
    }
    for (long b = 0; b < bands_; ++b) off_[static_cast<std::size_t>(b) + 1] += off_[static_cast<std::size_t>(b)];
    edges_.resize(static_cast<std::size_t>(off_.back()));
    std::vector<std::int32_t> fill(off_.begin(), off_.end() - 1);
    for (int cur = 0; cur < n_; ++cur) {
      range(cur, b0, b1);
      for (long b = b0; b <= b1; ++b) edges_[static_cast<std::size_t>(fill[static_cast<std::size_t>(b)]++)] = cur;
    }
    return true;
  }

  // What the box test and inpoly on the whole polygon give: 1 holds (inside or on the
  // boundary), 0 not.
  int holds(double B, double L) const {
    if (box_.outside(B, L)) return 0;
    if (n_ <= 0) return 0;
    gk::engine::InpolyWalk walk(poly_ + 1, n_, B, L);
    const double fb = std::floor((B + kPi / 2) / kBand) - first_;
    if (!(fb >= 0.0 && fb < static_cast<double>(bands_))) {
      for (int cur = 0; cur < n_; ++cur)
        if (!walk.edge(cur)) return 1;
      return walk.result() >= 0 ? 1 : 0;
    }
    const auto b = static_cast<std::size_t>(fb);
    for (std::int32_t k = off_[b]; k < off_[b + 1]; ++k)
      if (!walk.edge(edges_[static_cast<std::size_t>(k)])) return 1;
    return walk.result() >= 0 ? 1 : 0;
  }

 private:
  const double* poly_ = nullptr;  // in the image the grid was built from
  it::Box box_;
  int n_ = 0;
  double first_ = 0.0;  // band number of the first band
  long bands_ = 0;
  std::vector<std::int32_t> off_, edges_;
};

// The grid of one plate file and one set of area records: per cell, the records whose
// polygons touch it or hold it (a bit each; at most GK_PLATES records), and the record that
// alone holds a cell no polygon edge touches.
class CellIndex {
 public:
  bool usable = false;
  std::vector<plate_info> recs;

  void build(const it::PlateImage& img, const plate_info* plates, int count) {
    recs.assign(plates, plates + count);
    usable = false;
    const std::size_t cells = static_cast<std::size_t>(kRows) * kCols;
    cell_.assign(cells, kSlow);
    touch_.assign(cells, 0);
    member_.assign(cells, 0);
    std::vector<std::uint64_t>& touch = touch_;
    std::vector<std::uint64_t>& member = member_;
    for (auto& p : polys_) p.assign(static_cast<std::size_t>(count), BandedPolygon{});
    // Every polygon readable, the polygons of a pass lying one after the other as the records
    // place them: otherwise the search in order may meet a read error the grid would not.
    for (char which : {'a', 'b'}) {
      long long adr = which == 'a' ? plates[0].poly_a_adr : plates[0].poly_b_adr;
      for (int k = 0; k < count; ++k) {
        const plate_info& r = plates[k];
        const long long own = which == 'a' ? r.poly_a_adr : r.poly_b_adr;
        const long long size = which == 'a' ? r.poly_a_size : r.poly_b_size;
        if (size != 0 && own != adr) return;
        const double* poly = img.polygon(adr, size, nullptr);
        if (poly == nullptr) return;
        if (!polys_[which == 'a' ? 0 : 1][static_cast<std::size_t>(k)].build(img, adr, size)) return;
        mark_polygon(poly, r.type == 5, std::uint64_t{1} << k, touch);
        adr += 8 * size;
      }
    }
    // Where a record's edges do not touch, its holding a cell is the same along a row until
    // the next touched cell: one test per run.
    for (int k = 0; k < count; ++k) {
      const plate_info& r = plates[k];
      const std::uint64_t bit = std::uint64_t{1} << k;
      for (int row = 0; row < kRows; ++row) {
        bool have = false, in = false;
        const double B = (-90.0 + row + 0.5) * kRadPerDeg;
        for (int col = 0; col < kCols; ++col) {
          const std::size_t c = static_cast<std::size_t>(row) * kCols + col;
          if (touch[c] & bit) {
            have = false;
            continue;
          }
          if (!have) {
            const double Lt = test_lon(r, (-180.0 + col + 0.5) * kRadPerDeg);
            in = holds(0, k, B, Lt) > 0 || holds(1, k, B, Lt) > 0;
            have = true;
          }
          if (in) member[c] |= bit;
        }
      }
    }
    for (std::size_t c = 0; c < cells; ++c) {
      if (touch[c] != 0) continue;
      const int n = std::popcount(member[c]);
      cell_[c] = n == 0 ? kNone : n == 1 ? static_cast<int16_t>(std::countr_zero(member[c])) : kSlow;
    }
    usable = true;
  }

  // The cell of (B, L), or -1 outside the grid's range.
  long cell_of(double B, double L) const {
    if (!usable || !(B > -kPi / 2 && B < kPi / 2 && L > -kPi + 1e-9 && L < kPi - 1e-9)) return -1;
    const int row = static_cast<int>((B * kDegPerRad) + 90.0);
    const int col = static_cast<int>((L * kDegPerRad) + 180.0);
    if (row < 0 || row >= kRows || col < 0 || col >= kCols) return -1;
    return static_cast<long>(row) * kCols + col;
  }
  int16_t value(long c) const { return cell_[static_cast<std::size_t>(c)]; }
  // Records whose polygons touch or hold the cell.
  std::uint64_t mask(long c) const { return touch_[static_cast<std::size_t>(c)] | member_[static_cast<std::size_t>(c)]; }
  // Records whose polygon edges touch the cell; elsewhere a record holds every point of the
  // cell or none, as member tells.
  std::uint64_t touch(long c) const { return touch_[static_cast<std::size_t>(c)]; }
  std::uint64_t member(long c) const { return member_[static_cast<std::size_t>(c)]; }
  // Polygon a (pass 0) or b (pass 1) of record k holds (B, L): 1, or 0 (box and polygon test;
  // L as the record's polygons are stored). Only while usable.
  int holds(int pass, int k, double B, double L) const {
    return polys_[pass][static_cast<std::size_t>(k)].holds(B, L);
  }

 private:
  std::vector<int16_t> cell_;
  std::vector<std::uint64_t> touch_, member_;
  std::vector<BandedPolygon> polys_[2];

  static void mark_box(double b0, double b1, double l0, double l1, bool shifted, std::uint64_t bit,
                       std::vector<std::uint64_t>& touch) {
    if (!(b0 <= b1 && l0 <= l1)) return;
    // Nothing of a box beyond these limits lies on a cell (and the counts stay in range).
    b0 = std::clamp(b0, -4.0, 4.0), b1 = std::clamp(b1, -4.0, 4.0);
    l0 = std::clamp(l0, -8.0, 8.0), l1 = std::clamp(l1, -8.0, 8.0);
    const int r0 = std::max(0, static_cast<int>(std::floor((b0 - kMargin) * kDegPerRad + 90.0)));
    const int r1 = std::min(kRows - 1, static_cast<int>(std::floor((b1 + kMargin) * kDegPerRad + 90.0)));
    const int c0 = static_cast<int>(std::floor((l0 - kMargin) * kDegPerRad + 180.0));
    const int c1 = static_cast<int>(std::floor((l1 + kMargin) * kDegPerRad + 180.0));
    for (int r = r0; r <= r1; ++r) {
      for (int c = c0; c <= c1 && c <= c0 + kCols; ++c) {
        // Shifted longitudes are 180 degrees away; others outside the range are no cells.
        int col = c;
        if (shifted) col = ((c + 180) % kCols + kCols) % kCols;
        if (col < 0 || col >= kCols) continue;
        touch[static_cast<std::size_t>(r) * kCols + col] |= bit;
      }
    }
  }

  // The cells an edge passes, piece by piece (each piece's box, pieces under a cell long).
  static void mark_edge(double b0, double l0, double b1, double l1, bool shifted, std::uint64_t bit,
                        std::vector<std::uint64_t>& touch) {
    if (!std::isfinite(b0) || !std::isfinite(l0) || !std::isfinite(b1) || !std::isfinite(l1)) return;
    const double len = std::min(1e4, std::max(std::fabs(b1 - b0), std::fabs(l1 - l0)) * kDegPerRad);
    const int pieces = static_cast<int>(len / 0.5) + 1;
    for (int k = 0; k < pieces; ++k) {
      const double t0 = static_cast<double>(k) / pieces, t1 = static_cast<double>(k + 1) / pieces;
      const double ba = b0 + t0 * (b1 - b0), bb = b0 + t1 * (b1 - b0);
      const double la = l0 + t0 * (l1 - l0), lb = l0 + t1 * (l1 - l0);
      mark_box(std::min(ba, bb), std::max(ba, bb), std::min(la, lb), std::max(la, lb), shifted, bit, touch);
    }
  }

  static void mark_polygon(const double* poly, bool shifted, std::uint64_t bit, std::vector<std::uint64_t>& touch) {
    const long n = static_cast<long>(poly[0]);
    for (long k = 0; k < n; ++k) {
      const long j = k + 1 == n ? 0 : k + 1;
      mark_edge(poly[1 + 2 * k], poly[2 + 2 * k], poly[1 + 2 * j], poly[2 + 2 * j], shifted, bit, touch);
    }
  }
};

// Calls of srch_plate between two looks at the caller's plate file.
constexpr unsigned kLookEvery = 256;

// The stream set to the end of the file, where reading the whole file leaves it (and where a
// stream just opened, or after the records its opener read, does not stand); -1 when it
// cannot be. A stream that has been positioned knows its position: the C library need not ask
// the system at the next ftello.
off_t settle(std::FILE* fd, off_t size) {
  if (size < 0 || fseeko(fd, size, SEEK_SET) != 0) return -1;
  return size;
}

// Per thread: the record found last, and the image of the plate file it came from.
struct SearchState {
  int last = -1;
  // Changes whenever the record found last, the image or the grid changes: what a search gives
  // for a point depends on nothing else.
  unsigned long generation = 1;
  bool held = false;  // the image is of the plate file the thread's ITRF state holds open
  std::FILE* fd = nullptr;
  int fileno = -1;
  off_t pos = -1;         // the stream's position when the file was last looked at
  unsigned unlooked = 0;  // calls since
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = -1;
  struct timespec mtime {};
  std::unique_ptr<it::PlateImage> image;
  CellIndex index;
};
thread_local SearchState t_state;

// The image of the caller's plate file: the one held while the file is the same (same stream,
// same file, size and modification time), else loaded anew. The plate file that the thread's
// ITRF state holds open is known to stay the same until that state opens or closes a plate
// file (forget_last_plate): it is not asked again, which saves a system call per point.
const it::PlateImage* image_of(std::FILE* fd, bool held) {
  SearchState& s = t_state;
  if (fd == nullptr) return nullptr;
  const bool same_stream = s.image && s.fd == fd && s.fileno == fileno(fd);
  if (held && s.held && same_stream) return s.image.get();
  // ftello answers from the stream's record of its position, mostly without a system call.
  if (!held && !s.held && same_stream && s.pos >= 0 && ++s.unlooked < kLookEvery && ftello(fd) == s.pos)
    return s.image.get();
  struct stat st {};
  if (fstat(fileno(fd), &st) != 0) return nullptr;
  s.held = held;
  s.unlooked = 0;
  if (same_stream && s.dev == st.st_dev && s.ino == st.st_ino && s.size == st.st_size &&
      s.mtime.tv_sec == st.st_mtim.tv_sec && s.mtime.tv_nsec == st.st_mtim.tv_nsec) {
    s.pos = settle(fd, st.st_size);
    return s.image.get();
  }
  ++s.generation;
  s.image = it::PlateImage::load(fd);
  s.pos = s.image ? settle(fd, st.st_size) : -1;
  s.fileno = fileno(fd);
  s.index.usable = false;
  s.index.recs.clear();
  s.fd = fd;
  s.dev = st.st_dev;
  s.ino = st.st_ino;
  s.size = st.st_size;
  s.mtime = st.st_mtim;
  return s.image.get();
}

bool same_record(const plate_info& a, const plate_info& b) {
  return a.plate == b.plate && a.type == b.type && a.poly_a_size == b.poly_a_size && a.poly_b_size == b.poly_b_size &&
         a.poly_a_adr == b.poly_a_adr && a.poly_b_adr == b.poly_b_adr &&
         std::memcmp(&a.cap_lat, &b.cap_lat, 5 * sizeof(double)) == 0;
}

// The grid of these records over the thread's image, built when the records change.
const CellIndex& index_of(const it::PlateImage& img, const plate_info* plates, int count) {
  CellIndex& x = t_state.index;
  bool same = static_cast<int>(x.recs.size()) == count;
  // Mostly the caller's records are a copy byte for byte: one comparison of the whole.
  if (same && std::memcmp(x.recs.data(), plates, sizeof(plate_info) * static_cast<std::size_t>(count)) != 0)
    for (int k = 0; same && k < count; ++k) same = same_record(x.recs[static_cast<std::size_t>(k)], plates[k]);
  if (!same) {
    x.build(img, plates, count);
    ++t_state.generation;
  }
  return x;
}

// The grid when it holds record k as the caller gives it: what a cell says of one record
// depends on that record's polygons alone. Null when the grid must be built or checked first.
const CellIndex* index_with(const plate_info& r, int k) {
  const CellIndex& x = t_state.index;
  if (!x.usable || k < 0 || static_cast<std::size_t>(k) >= x.recs.size()) return nullptr;
  return same_record(x.recs[static_cast<std::size_t>(k)], r) ? &x : nullptr;
}

int read_error(char* report, char which, long long adr, int plate) {
  if (report != nullptr)
    std::snprintf(report, GK_STATUS_LNG, "\nsrch_plate: ERROR at read of poly_%c\n poly_%c_adr %8lld plate  = %4d size = %4ld ;",
                  which, which, adr, plate, 8L);
  return -2;
}

int no_plate(char* report, double B, double L) {
  if (report != nullptr)
    std::snprintf(report, GK_STATUS_LNG, "\nsrch_plate: NO PLATE FOUND : %8.4fdg, %8.4fdg\n", B * kDegPerRad, L * kDegPerRad);
  return -1;
}

int search(const plate_info* plates, double B, double L, const plm_lab* model, hlm_par* plate_par, char* report,
           bool held) {
  if (plates == nullptr || model == nullptr) return -2;
  try {
    SearchState& s = t_state;
    int found = -1;
    const it::PlateImage* img = nullptr;
    auto image = [&]() {
      if (img == nullptr) img = image_of(model->fd, held);
      return img;
    };

    int count = -1;
    auto records = [&]() {
      if (count < 0)
        for (count = 0; count < GK_PLATES && plates[count].plate > 0;) ++count;
      return count;
    };
    // The grid of the file and records: the cell of the point, -1 when none.
    const CellIndex* x = nullptr;
    long cell = -1;
    bool checked = false;  // x is the grid of all the caller's records
    auto grid = [&]() {
      if (!checked && records() > 0 && image() != nullptr) {
        x = &index_of(*img, plates, count);
        cell = x->cell_of(B, L);
        checked = true;
      }
      return cell;
    };

    // The plate found last, when it is still within the records.
    bool cached = s.last >= 0 && s.last < GK_PLATES;
    for (int k = 0; cached && k <= s.last; ++k) cached = plates[k].plate > 0;
    if (cached) {
      const plate_info& r = plates[s.last];
      if (quick(r, B, L)) {
        found = s.last;
      } else if (image() != nullptr && (x = index_with(r, s.last)) != nullptr && (cell = x->cell_of(B, L)) >= 0) {
        // The record's polygons as the grid holds them: a cell its edges do not touch is held
        // wholly or not at all; otherwise the banded polygon tests.
        if (x->touch(cell) >> s.last & 1) {
          const double Lt = test_lon(r, L);
          if (x->holds(0, s.last, B, Lt) > 0 || x->holds(1, s.last, B, Lt) > 0) found = s.last;
        } else if (x->member(cell) >> s.last & 1) {
          found = s.last;
        }
      } else if (grid() < 0 || (x->mask(cell) >> s.last & 1)) {
        if (image() == nullptr) return read_error(report, 'a', r.poly_a_adr, r.plate);
        const double Lt = test_lon(r, L);
        int h = holds(*img, r.poly_a_adr, r.poly_a_size, B, Lt);
        if (h < 0) return read_error(report, 'a', r.poly_a_adr, r.plate);
        if (h == 0) {
          h = holds(*img, r.poly_b_adr, r.poly_b_size, B, Lt);
          if (h < 0) return read_error(report, 'b', r.poly_b_adr, r.plate);
        }
        if (h > 0) found = s.last;
      }
    }
    if (found < 0) {
      records();
      for (int k = 0; found < 0 && k < count; ++k)
        if (quick(plates[k], B, L)) found = k;
      // The grid: the record that alone holds the cell, none, or the records to test.
      std::uint64_t candidates = ~std::uint64_t{0};
      if (found < 0 && grid() >= 0) {
        const int16_t v = x->value(cell);
        if (v == kNone) return no_plate(report, B, L);
        if (v >= 0) found = v;
        candidates = x->mask(cell);
      }
      for (char which : {'a', 'b'}) {
        if (found >= 0 || count == 0) break;
        long long adr = which == 'a' ? plates[0].poly_a_adr : plates[0].poly_b_adr;
        if (image() == nullptr) return read_error(report, which, adr, plates[0].plate);
        // The polygons of a pass lie one after the other from the first record's offset.
        for (int k = 0; k < count; ++k) {
          const plate_info& r = plates[k];
          const long long size = which == 'a' ? r.poly_a_size : r.poly_b_size;
          // A record outside the cell's candidates cannot hold the point.
          if (!(candidates >> k & 1)) {
            adr += 8 * size;
            continue;
          }
          // With the grid (all polygons readable and in place), the banded polygon test.
          const int h = checked && x->usable ? x->holds(which == 'a' ? 0 : 1, k, B, test_lon(r, L))
                                            : holds(*img, adr, size, B, test_lon(r, L));
          if (h < 0) return read_error(report, which, adr, r.plate);
          if (h > 0) {
            found = k;
            break;
          }
          adr += 8 * size;
        }
      }
      if (found < 0) return no_plate(report, B, L);
    }
    if (s.last != found) {
      s.last = found;
      ++s.generation;
    }
    const plate_info& r = plates[found];
    if (plate_par != nullptr) {
      // A plate beyond the model's list has no pole in it.
      if (r.plate >= 1 && r.plate <= model->plates && r.plate <= GK_PLATES) {
        const plm_plate& p = model->plate[r.plate - 1];
        std::memcpy(plate_par->name, p.name, sizeof p.name);
        plate_par->name[sizeof p.name - 1] = '\0';
        plate_par->rx = p.wx;
        plate_par->ry = p.wy;
        plate_par->rz = p.wz;
      } else {
        plate_par->name[0] = '\0';
        plate_par->rx = plate_par->ry = plate_par->rz = std::numeric_limits<double>::quiet_NaN();
      }
    }
    return r.plate - 1;
  } catch (...) {
    return read_error(report, 'a', 0, 0);
  }
}

}  // namespace

namespace gk::itrf {
void forget_last_plate() {
  t_state.last = -1;
  t_state.held = false;
  ++t_state.generation;
}
int last_plate_record() { return t_state.last; }
unsigned long plate_generation() { return t_state.generation; }

bool held_plate_region(const plate_info* plates, int rec, double B, double L, PlateRegion* out) {
  const SearchState& s = t_state;
  if (plates == nullptr || out == nullptr || rec < 0 || rec >= GK_PLATES || rec != s.last) return false;
  if (!(std::fabs(B) <= kPi / 2 && std::fabs(L) <= kPi)) return false;
  const plate_info& r = plates[rec];
  // The quick tests of the plate found last come first in every search.
  const int d = r.type % 10;
  if (d == 1 && B >= r.cap_lat) {
    *out = PlateRegion{r.cap_lat, INFINITY, 0.0, 0.0, true};
    return true;
  }
  if (d == 3 && B <= r.cap_lat) {
    *out = PlateRegion{-INFINITY, r.cap_lat, 0.0, 0.0, true};
    return true;
  }
  if ((d == 1 || d == 4 || d == 5) && r.B_min <= B && B <= r.B_max && r.L_min <= L && L <= r.L_max) {
    // Longitudes as the caller gives them (within a turn about 0), less than half a turn.
    double l0 = std::fmax(r.L_min, -kPi), l1 = std::fmin(r.L_max, kPi);
    if (l1 - l0 > 3.0) l0 = std::fmax(l0, L - 1.5), l1 = std::fmin(l1, L + 1.5);
    *out = PlateRegion{r.B_min, r.B_max, l0, l1, false};
    return true;
  }
  // Then the grid: cells that the record's edges do not touch and that it holds.
  const CellIndex* x = index_with(r, rec);
  const long cell = x != nullptr ? x->cell_of(B, L) : -1;
  if (cell < 0) return false;
  const std::uint64_t bit = std::uint64_t{1} << rec;
  auto held_cell = [&](int row, int col) {
    const long c = static_cast<long>(row) * kCols + col;
    return (x->touch(c) & bit) == 0 && (x->member(c) & bit) != 0;
  };
  const int row = static_cast<int>(cell / kCols), col = static_cast<int>(cell % kCols);
  if (!held_cell(row, col)) return false;
  // Widened by a few cells each way (a bounded cost per search), along the row first.
  constexpr int kReach = 6;
  int c0 = col, c1 = col, r0 = row, r1 = row;
  while (c0 > 0 && c0 > col - kReach && held_cell(row, c0 - 1)) --c0;
  while (c1 < kCols - 1 && c1 < col + kReach && held_cell(row, c1 + 1)) ++c1;
  auto held_run = [&](int rr) {
    for (int k = c0; k <= c1; ++k)
      if (!held_cell(rr, k)) return false;
    return true;
  };
  while (r0 > 0 && r0 > row - kReach / 2 && held_run(r0 - 1)) --r0;
  while (r1 < kRows - 1 && r1 < row + kReach / 2 && held_run(r1 + 1)) ++r1;
  *out = PlateRegion{(r0 - 90) * kRadPerDeg, (r1 + 1 - 90) * kRadPerDeg, (c0 - 180) * kRadPerDeg,
                     (c1 + 1 - 180) * kRadPerDeg, false};
  return true;
}
int search_held_plate(const plate_info* plates, double B, double L, const plm_lab* model, hlm_par* plate_par,
                      char* report) {
  return search(plates, B, L, model, plate_par, report, true);
}
}  // namespace gk::itrf

extern "C" GK_API int srch_plate(const plate_info* plates, double B, double L, const plm_lab* model, hlm_par* plate_par,
                                 char* report) {
  return search(plates, B, L, model, plate_par, report, false);
}
