// Densification of a geodesic: halves the line recursively until every piece is at most the
// requested length, writing the end point of each piece (latitude, longitude as raw doubles).
// Short pieces use Gauss's mid-latitude formulas, long ones Bessel's method.

#include <cmath>
#include <cstdio>

#include "engine/geodesic.hpp"
#include "geokern.h"

namespace {

constexpr double kPoleLat = 1.5707963167948966;   // within 1e-8 of a pole
constexpr double kGaussLat = 1.500983156715123501;
constexpr double kGaussDiff = 0.010471975511965976;  // 0.6 degree
constexpr double kGmbLat = 1.4748032179352084;
// A tiny maximum length would write an astronomical number of points and overflow the counter.
constexpr double kMaxPieces = 1073741824.0;  // 2^30
// Halving a line that cannot reach the maximum length in this many steps means the geodesic
// computations are not shrinking the pieces; stop rather than recurse without end.
constexpr int kMaxDepth = 64;

struct Job {
  FILE* file;
  double a, f, max_len;
  int* count;
};

int inverse(const Job& j, double B1, double L1, double B2, double L2, double* A1, double* S) {
  double A2 = 0;
  if (std::fabs(B1) < kGaussLat && std::fabs(B2) < kGaussLat && std::fabs(B2 - B1) < kGaussDiff &&
      std::cos((B1 + B2) / 2) * std::fabs(L2 - L1) < kGaussDiff) {
    if (gk::geodesic::gauss_inverse(j.a, j.f, B1, B2, L1, L2, A1, &A2, S) == 0) return 0;
  }
  // Only non-convergence counts as a failure; a very short line is answered all the same.
  return bshlm2(j.a, j.f, B1, B2, L1, L2, A1, &A2, S, 0) == 2 ? 2 : 0;
}

int densify(const Job& j, double B1, double L1, double B2, double L2, int depth) {
  if (std::fabs(B1) > kPoleLat) L1 = L2;
  if (std::fabs(B2) > kPoleLat) L2 = L1;
  double A1 = 0, S = 0;
  int status = inverse(j, B1, L1, B2, L2, &A1, &S);
  if (S > j.max_len && depth < kMaxDepth) {
    double Bm = 0, Lm = 0, Am = 0;
    const double half = S / 2;
    // The direct problem cannot fail; its statuses only say which formulas would suit the
    // length (gmb1 is used here on purpose beyond its own short-line limit), so they are not
    // failures of the densification.
    if (std::fabs(B1) < kGmbLat && std::fabs(B2) < kGmbLat && S < 0.0155 * j.a)
      gmb1(j.a, j.f, B1, &Bm, L1, &Lm, A1, &Am, half);
    else
      bshlm1(j.a, j.f, B1, &Bm, L1, &Lm, A1, &Am, half);
    status |= densify(j, B1, L1, Bm, Lm, depth + 1);
    // After a failed write the rest of the line cannot be written either.
    if (status & 1) return status;
    status |= densify(j, Bm, Lm, B2, L2, depth + 1);
    return status;
  }
  ++*j.count;
  const double pt[2] = {B2, L2};
  if (std::fwrite(pt, sizeof pt, 1, j.file) != 1) {
    std::fputs("\n***problemer med workarea;", stdout);
    return 1;
  }
  return status;
}

}  // namespace

extern "C" GK_API int get_cent(FILE* file, double a, double f, double B1, double L1, double B2,
                               double L2, double max_len, int* count) {
  // A maximum length of zero or less (or not a number) would halve the line for ever.
  if (file == nullptr || count == nullptr || !(max_len > 0)) return -1;
  const Job j{file, a, gk::geodesic::flattening(f), max_len, count};
  // Guard the point count: an upper bound of the length is half the meridian ellipse's
  // circumference, which the longest geodesic never exceeds.
  if (std::fabs(a) * 3.15 / max_len > kMaxPieces) return -1;
  return densify(j, B1, L1, B2, L2, 0);
}
