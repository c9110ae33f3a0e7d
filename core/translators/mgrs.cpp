// MGRS references of UTM coordinates, both ways.
//
// A point is carried into another zone by projecting it with a copy of the label whose central
// meridian is moved by whole zones: the caller's label is never written, so one label may
// serve several threads at once and nothing needs restoring on any return.
//
// Positions are rounded to the nearest unit of the reference (half up), where most MGRS tools
// truncate. Northings below the equator on a label without false northing count downwards
// from it, which gives the letters of the standard's 10 000 km false northing (a multiple of
// the 2000 km row cycle).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "geokern.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ";  // 24 letters, no I and no O
constexpr int kRowLetters = 20;  // A..V
constexpr double kDeg = 0.017453292519943295;
constexpr double kThreeDeg = 0.05235987755982988;
constexpr double kSixDeg = 0.10471975511965977;
constexpr double kSquare = 100000.0;
constexpr double kRowCycle = 2000000.0;
constexpr int kFail = -100;
// A square of a band may reach up to its own size (plus the curvature of grid lines, a few
// km) beyond the band's edge: the row cycle that puts a point this near is its own.
constexpr double kBandReach = 1.0 * kDeg;
// Coordinates beyond this are no UTM coordinates at all (and would overflow the arithmetic).
constexpr double kMaxCoord = 1.0e8;

const char* const kUsertxt = "mgrtest";

int letter_index(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  const char* p = c != '\0' ? std::strchr(kAlphabet, c) : nullptr;
  return p != nullptr ? static_cast<int>(p - kAlphabet) : -1;
}

// The zone u whose central meridian is the label's L0, or 0 when the label is no UTM label.
// On a zone's meridian (L0 + 183 deg) / 6 deg is the same zone as (186 - t) / 6 in integers,
// t being 2.9 - L0 in degrees truncated toward zero.
int utm_zone(const geo_lab* label) {
  if (label == nullptr || label->u_hdr.lab_type != CRD_LAB) return 0;
  const crd_lab& c = label->u_c_lab;
  if (c.cstm != 3 || std::fabs(c.scale - 0.9996) > 1e-12 || c.E0 != 500000.0 ||
      (c.N0 != 0.0 && c.N0 != 10000000.0) || c.B0 != 0.0 || !(std::fabs(c.L0) <= 180.0 * kDeg))
    return 0;
  // k lies from 0.5 to 60.5, so its nearest whole number is the truncation of k + 0.5 (where
  // the two could differ, k is half a zone from both and refused either way).
  const double k = (c.L0 / kDeg + 183.0) / 6.0;
  const int zone = static_cast<int>(k + 0.5);
  return std::fabs(k - zone) < 1e-9 ? zone : 0;
}

int fail(const char* message) {
  std::fputs(message, stdout);
  return kFail;
}

int inconsistent() { return fail("\n*** utmtmgr: INKONSISTENT MGR-KODE\n"); }

// The label moved by dz zones (a copy of its coordinate part only: ptg reads nothing else).
void moved_label(const crd_lab& c, int dz, geo_lab* out) {
  std::memcpy(&out->u_c_lab, &c, sizeof c);
  out->u_c_lab.L0 = c.L0 + dz * kSixDeg;
}

// The standard zone of longitude l and the point (b, l) projected in it. Kept out of the
// common path, which then needs no room for a second label.
[[gnu::noinline]] int project_in_own_zone(const crd_lab& c, int u, double b, double l, double* n,
                                          double* e) {
  int z = static_cast<int>(std::floor((l / kDeg + 180.0) / 6.0)) + 1;
  if (z > 60) z -= 60;
  if (z < 1) z += 60;
  geo_lab moved;
  moved_label(c, z - u, &moved);
  ptg(&moved, -1, b, l, n, e, kUsertxt, stderr);
  return z;
}

// floor(x) for |x| below 2^31 - 1, without a call into the C library.
inline int floor_i32(double x) {
  const int t = static_cast<int>(x);
  return static_cast<double>(t) > x ? t - 1 : t;
}

// The 100-km square of a point of zone z and its five metre digits in it, from the position
// rounded half up to the unit of the last digit (|n|, |e| below kMaxCoord: int arithmetic).
struct Square {
  bool in_zone = false;  // easting within the eight columns of a zone
  char col = 0, row = 0;
  char e5[5] = {}, n5[5] = {};
};

// The five digits of v (0 to 99999), leading zeros kept.
inline void five_digits(unsigned v, char* out) {
  const unsigned hi = v / 1000, lo = v % 1000, lo2 = lo % 100;
  out[0] = static_cast<char>('0' + hi / 10);
  out[1] = static_cast<char>('0' + hi % 10);
  out[2] = static_cast<char>('0' + lo / 100);
  out[3] = static_cast<char>('0' + lo2 / 10);
  out[4] = static_cast<char>('0' + lo2 % 10);
}

Square square_of(double n, double e, int z, double half) {
  Square s;
  const int ni = floor_i32(n + half), ei = floor_i32(e + half);
  // Floor division by 100 km: southern northings (negative on a label without false
  // northing) keep the letters and digits of the square they lie in.
  int qe = ei / 100000, re = ei - qe * 100000;
  if (re < 0) {
    re += 100000;
    --qe;
  }
  int qn = ni / 100000, rn = ni - qn * 100000;
  if (rn < 0) {
    rn += 100000;
    --qn;
  }
  s.in_zone = qe >= 1 && qe <= 8;
  if (!s.in_zone) return s;
  int row = (qn + 5 * ((z - 1) % 2)) % kRowLetters;
  if (row < 0) row += kRowLetters;
  s.col = kAlphabet[qe - 1 + 8 * ((z - 1) % 3)];
  s.row = kAlphabet[row];
  five_digits(static_cast<unsigned>(re), s.e5);
  five_digits(static_cast<unsigned>(rn), s.n5);
  return s;
}

int to_reference(const geo_lab* label, int u, double* N, double* E, double* B, double* L, char* mgr,
                 int digits) {
  const crd_lab& c = label->u_c_lab;
  const int d = digits < 1 ? 1 : (digits > 5 ? 5 : digits);
  // Half the unit of the last digit, 10^(5 - d) metres.
  static constexpr double kHalfUnit[6] = {0.0, 5000.0, 500.0, 50.0, 5.0, 0.5};
  const double half = kHalfUnit[d];

  const double n_in = *N, e_in = *E;
  if (!(std::fabs(n_in) < kMaxCoord && std::fabs(e_in) < kMaxCoord))
    return fail("\n*** utmtmgr: coordinates out of range\n");
  // The square as if the point lay in the label's zone, as nearly all do: it needs nothing of
  // the projection, which then has nothing left to wait for but the band.
  Square sq = square_of(n_in, e_in, u, half);
  double b = 0.0, l = 0.0;
  ptg(label, 1, n_in, e_in, &b, &l, kUsertxt, stderr);
  if (!(b >= -80.0 * kDeg && b < 84.0 * kDeg) || !std::isfinite(l))
    return fail("\n*** utmtmgr: point outside the MGRS latitudes 80S to 84N\n");

  const int fl = floor_i32(b / kDeg);
  int band = (fl + 96) / 8;
  if (band == 22 && fl >= 80 && fl <= 83) band = 21;

  int z = u;
  double n = n_in, e = e_in;
  if (!(std::fabs(l - c.L0) <= kThreeDeg)) {
    z = project_in_own_zone(c, u, b, l, &n, &e);
    if (!(std::fabs(n) < kMaxCoord && std::fabs(e) < kMaxCoord))
      return fail("\n*** utmtmgr: coordinates out of range\n");
    sq = square_of(n, e, z, half);
  }
  if (!sq.in_zone) return fail("\n*** utmtmgr: easting outside the 100-km columns of the zone\n");

  // "%02d%c%c%c%0*d%0*d", written by hand: the d digits of a coordinate at unit 10^(5 - d)
  // are the first d of its five metre digits in the square.
  mgr[0] = static_cast<char>('0' + z / 10);
  mgr[1] = static_cast<char>('0' + z % 10);
  mgr[2] = kAlphabet[band];
  mgr[3] = sq.col;
  mgr[4] = sq.row;
  for (int k = 0; k < d; ++k) {
    mgr[5 + k] = sq.e5[k];
    mgr[5 + d + k] = sq.n5[k];
  }
  mgr[5 + 2 * d] = '\0';
  *N = n;
  *E = e;
  *B = b;
  *L = l;
  return z - u;
}

// Northing of a band's southern edge on the central meridian. It depends on the ellipsoid and
// the grid's constants, not on the zone: each thread keeps those of the last grid it used.
double band_south_northing(const geo_lab* lab, int band, double south) {
  struct Cache {
    double a = 0.0, f = 0.0, scale = 0.0, n0 = 0.0;
    double northing[22] = {};
    bool known[22] = {};
  };
  thread_local Cache cache;
  const crd_lab& c = lab->u_c_lab;
  if (c.a != cache.a || c.f != cache.f || c.scale != cache.scale || c.N0 != cache.n0) {
    cache = Cache{};
    cache.a = c.a;
    cache.f = c.f;
    cache.scale = c.scale;
    cache.n0 = c.N0;
  }
  if (!cache.known[band]) {
    double dummy = 0.0;
    ptg(lab, -1, south, c.L0, &cache.northing[band], &dummy, kUsertxt, stderr);
    cache.known[band] = true;
  }
  return cache.northing[band];
}

// Whether the 100-km row of northing n reaches into the band anywhere in the zone: lines of
// constant latitude lie farther from the equator at the zone's edge than on its meridian.
bool square_in_band(const geo_lab* lab, double n, double south, double north) {
  const double l0 = lab->u_c_lab.L0;
  double s_mid = 0.0, s_edge = 0.0, n_mid = 0.0, n_edge = 0.0, dummy = 0.0;
  ptg(lab, -1, south, l0, &s_mid, &dummy, kUsertxt, stderr);
  ptg(lab, -1, south, l0 + kThreeDeg, &s_edge, &dummy, kUsertxt, stderr);
  ptg(lab, -1, north, l0, &n_mid, &dummy, kUsertxt, stderr);
  ptg(lab, -1, north, l0 + kThreeDeg, &n_edge, &dummy, kUsertxt, stderr);
  const double row = std::floor(n / kSquare) * kSquare;
  return row < std::max(n_mid, n_edge) && row + kSquare > std::min(s_mid, s_edge);
}

int from_reference(const geo_lab* label, int u, double* N, double* E, double* B, double* L,
                   const char* mgr) {
  const crd_lab& c = label->u_c_lab;
  const std::size_t len = strnlen(mgr, GK_MGRS_LNG);
  if (len < 7 || len > 15 || len % 2 == 0) return inconsistent();
  const int d = static_cast<int>(len - 5) / 2;
  int64_t a = 1;
  for (int k = d; k < 5; ++k) a *= 10;

  auto digit = [](char ch) { return ch >= '0' && ch <= '9' ? ch - '0' : -1; };
  for (std::size_t k = 0; k < len; ++k)
    if ((k < 2 || k >= 5) && digit(mgr[k]) < 0) return inconsistent();
  const int z = digit(mgr[0]) * 10 + digit(mgr[1]);
  if (z < 1 || z > 60) return inconsistent();
  const int band = letter_index(mgr[2]);
  const int col = letter_index(mgr[3]);
  const int row = letter_index(mgr[4]);
  const int col_in_set = col - 8 * ((z - 1) % 3);
  if (band < 2 || band > 21 || col_in_set < 0 || col_in_set > 7 || row < 0 || row >= kRowLetters)
    return inconsistent();
  int64_t e_digits = 0, n_digits = 0;
  for (int k = 0; k < d; ++k) {
    e_digits = e_digits * 10 + digit(mgr[5 + k]);
    n_digits = n_digits * 10 + digit(mgr[5 + d + k]);
  }

  geo_lab moved;
  const geo_lab* lab = label;
  if (z != u) {
    moved_label(c, z - u, &moved);
    lab = &moved;
  }
  const double south = (8.0 * band - 96.0) * kDeg;
  const double north = band == 21 ? 84.0 * kDeg : south + 8.0 * kDeg;

  const double cycles = std::floor(band_south_northing(lab, band, south) / kRowCycle);

  const double e = static_cast<double>(a * e_digits) + (col_in_set + 1) * kSquare;
  double n = ((row - 5 * ((z - 1) % 2)) % kRowLetters + kRowLetters * cycles) * kSquare +
             static_cast<double>(a * n_digits);
  double b = 0.0, l = 0.0;
  ptg(lab, 1, n, e, &b, &l, kUsertxt, stderr);
  // The row letters repeat every 2000 km: take the cycle that puts the point in its band. A
  // point just outside the band may belong to a square that straddles its edge and stays.
  if (b < south - kBandReach || b > north + kBandReach) {
    n += b < south ? kRowCycle : -kRowCycle;
    ptg(lab, 1, n, e, &b, &l, kUsertxt, stderr);
  }
  if (!(b >= south && b <= north) && !square_in_band(lab, n, south, north))
    return inconsistent();
  *N = n;
  *E = e;
  *B = b;
  *L = l;
  return z - u;
}

}  // namespace

extern "C" GK_API int utmtmgr(const geo_lab* label, int direct, double* N, double* E, double* B,
                              double* L, char* mgr, int digits) {
  if (direct != 1 && direct != -1) {
    std::printf("\n*** utmtmgr: illegal direct-param: %d", direct);
    return kFail;
  }
  if (N == nullptr || E == nullptr || B == nullptr || L == nullptr || mgr == nullptr)
    return fail("\n*** utmtmgr: missing argument\n");
  const int u = utm_zone(label);
  if (u == 0) return fail("\n*** utmtmgr: not a UTM label\n");
  return direct == 1 ? to_reference(label, u, N, E, B, L, mgr, digits)
                     : from_reference(label, u, N, E, B, L, mgr);
}
