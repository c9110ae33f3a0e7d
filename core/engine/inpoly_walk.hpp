// The edge walk of inpoly, for callers that know which edges can matter. An edge whose two
// vertices lie strictly on one side of the point's parallel leaves the walk unchanged, so a
// walk over every other edge, in the polygon's order, gives what the walk over all edges gives.
#pragma once

#include <cmath>

namespace gk::engine {

// Vertices of the polygon {n, B1, L1, ..., Bn, Ln} that the walk uses (a repeated closing
// vertex dropped), or 0 or less for a polygon that holds nothing.
inline int inpoly_vertices(const double* poly) {
  const double first = poly[0];
  if (!(first >= 1.0)) return -1;  // also catches NaN
  // Counts beyond any real array are nonsense; refuse rather than read out of bounds.
  if (first > 2147483647.0 / 2.0) return -1;
  int n = static_cast<int>(first);
  const double* v = poly + 1;
  if (v[0] == v[2 * (n - 1)] && v[1] == v[2 * (n - 1) + 1]) --n;
  return n;
}

// Counting the edges crossed along the point's parallel towards smaller longitudes. Vertices
// lying exactly on that parallel are handled by tracking how the boundary arrives at and leaves
// the parallel, so that a boundary which only touches the parallel is not counted while one
// passing through it is counted once.
class InpolyWalk {
 public:
  // v: the vertices (poly + 1), n: inpoly_vertices(poly) > 0.
  InpolyWalk(const double* v, int n, double B, double L) : v_(v), n_(n), B_(B), L_(L) {}

  // The edge from vertex cur to the next; false when the point lies on it (answer 0).
  bool edge(int cur) {
    const double* v = v_;
    const int next = cur + 1 == n_ ? 0 : cur + 1;
    const double cB = v[2 * cur], cL = v[2 * cur + 1];
    const double nB = v[2 * next], nL = v[2 * next + 1];
    const int sc = side(cB), sn = side(nB);
    const double B = B_, L = L_;

    if (sc != 0 && sn == sc) return true;

    if (sc != 0 && sn == -sc) {
      if (within(L, cL, nL)) {
        const double g = std::fabs(B - cB) * (nL - cL);
        const double h = std::fabs(nB - cB) * (L - cL);
        // g and h share the sign of the edge's longitude step; compare magnitudes so edges
        // running towards smaller longitudes and edges along a meridian are caught too.
        if (std::fabs(g + h) * kEdgeTol >= std::fabs(g - h)) return false;
        if (h > g) ++count_;
      } else if (L > cL) {
        ++count_;
      }
      prev_ = Event::crossing;
      return true;
    }

    if (sc == 0 && sn == 0) return !within(L, cL, nL);

    if (sc == 0) {  // leaving the parallel at cur
      if (L == cL) return false;
      const bool to_above = sn > 0;
      if (L > cL) {
        const bool came_same = to_above ? prev_ == Event::above_on : prev_ == Event::below_on;
        if (!came_same) ++count_;
      }
      if (prev_ == Event::none) first_leave_ = to_above ? Leave::to_above : Leave::to_below;
      prev_ = Event::leaving;
      return true;
    }

    // arriving on the parallel at next
    if (L == nL) return false;
    prev_ = sc > 0 ? Event::above_on : Event::below_on;
    // Closing at the first vertex: the first leaving was counted without knowing how the
    // boundary arrived there; a touch (same side in and out) must cancel that count.
    if (next == 0 && L > nL) {
      if ((first_leave_ == Leave::to_above && sc > 0) || (first_leave_ == Leave::to_below && sc < 0)) ++count_;
    }
    return true;
  }

  // 1 inside, -1 outside, once every edge that can matter has been walked.
  int result() const { return (count_ & 1) ? 1 : -1; }

 private:
  enum class Event { none, crossing, leaving, above_on, below_on };
  enum class Leave { none, to_above, to_below };
  // Relative tolerance of the cross-product test for a point on a slanted edge.
  static constexpr double kEdgeTol = 0x1p-34;

  static bool within(double L, double l1, double l2) { return l1 <= l2 ? (l1 <= L && L <= l2) : (l2 <= L && L <= l1); }
  int side(double b) const { return B_ < b ? 1 : (B_ > b ? -1 : 0); }

  const double* v_;
  int n_;
  double B_, L_;
  int count_ = 0;
  Event prev_ = Event::none;
  Leave first_leave_ = Leave::none;
};

}  // namespace gk::engine
