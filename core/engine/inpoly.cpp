// Point in polygon by counting the edges crossed along the point's parallel towards smaller
// longitudes. Vertices lying exactly on that parallel are handled by tracking how the boundary
// arrives at and leaves the parallel, so that a boundary which only touches the parallel is not
// counted while one passing through it is counted once. Points on vertices and edges are reported
// as "on the boundary" so neighbouring areas sharing an edge both recognise the point.
//
// Polygon: {n, B1, L1, ..., Bn, Ln}; closed implicitly, a repeated closing vertex is ignored.

#include <cmath>

#include "geokern.h"

namespace {

enum class Event { none, crossing, leaving, above_on, below_on };
enum class Leave { none, to_above, to_below };

// Relative tolerance of the cross-product test for a point on a slanted edge.
constexpr double kEdgeTol = 0x1p-34;

bool within(double L, double l1, double l2) {
  return l1 <= l2 ? (l1 <= L && L <= l2) : (l2 <= L && L <= l1);
}

}  // namespace

extern "C" GK_API int inpoly(const double* poly, const double* pB, const double* pL) {
  const double first = poly[0];
  if (!(first >= 1.0)) return -1;  // also catches NaN
  // Counts beyond any real array are nonsense; refuse rather than read out of bounds.
  if (first > 2147483647.0 / 2.0) return -1;
  int n = static_cast<int>(first);
  const double* v = poly + 1;  // v[2k] = B, v[2k+1] = L
  if (v[0] == v[2 * (n - 1)] && v[1] == v[2 * (n - 1) + 1]) --n;
  if (n <= 0) return -1;

  const double B = *pB, L = *pL;
  auto side = [&](int k) { return B < v[2 * k] ? 1 : (B > v[2 * k] ? -1 : 0); };

  int count = 0;
  Event prev = Event::none;
  Leave first_leave = Leave::none;

  for (int cur = 0; cur < n; ++cur) {
    const int next = cur + 1 == n ? 0 : cur + 1;
    const double cB = v[2 * cur], cL = v[2 * cur + 1];
    const double nB = v[2 * next], nL = v[2 * next + 1];
    const int sc = side(cur), sn = side(next);

    if (sc != 0 && sn == sc) continue;

    if (sc != 0 && sn == -sc) {
      if (within(L, cL, nL)) {
        const double g = std::fabs(B - cB) * (nL - cL);
        const double h = std::fabs(nB - cB) * (L - cL);
        // g and h share the sign of the edge's longitude step; compare magnitudes so edges
        // running towards smaller longitudes and edges along a meridian are caught too.
        if (std::fabs(g + h) * kEdgeTol >= std::fabs(g - h)) return 0;
        if (h > g) ++count;
      } else if (L > cL) {
        ++count;
      }
      prev = Event::crossing;
      continue;
    }

    if (sc == 0 && sn == 0) {
      if (within(L, cL, nL)) return 0;
      continue;
    }

    if (sc == 0) {  // leaving the parallel at cur
      if (L == cL) return 0;
      const bool to_above = sn > 0;
      if (L > cL) {
        const bool came_same = to_above ? prev == Event::above_on : prev == Event::below_on;
        if (!came_same) ++count;
      }
      if (prev == Event::none) first_leave = to_above ? Leave::to_above : Leave::to_below;
      prev = Event::leaving;
      continue;
    }

    // arriving on the parallel at next
    if (L == nL) return 0;
    prev = sc > 0 ? Event::above_on : Event::below_on;
    // Closing at the first vertex: the first leaving was counted without knowing how the
    // boundary arrived there; a touch (same side in and out) must cancel that count.
    if (next == 0 && L > nL) {
      if ((first_leave == Leave::to_above && sc > 0) || (first_leave == Leave::to_below && sc < 0))
        ++count;
    }
  }
  return (count & 1) ? 1 : -1;
}
