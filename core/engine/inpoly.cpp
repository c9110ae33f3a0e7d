// Point in polygon by counting the edges crossed along the point's parallel towards smaller
// longitudes (the walk is in inpoly_walk.hpp). Points on vertices and edges are reported as
// "on the boundary" so neighbouring areas sharing an edge both recognise the point.
//
// Polygon: {n, B1, L1, ..., Bn, Ln}; closed implicitly, a repeated closing vertex is ignored.

#include "engine/inpoly_walk.hpp"
#include "geokern.h"

extern "C" GK_API int inpoly(const double* poly, const double* pB, const double* pL) {
  const int n = gk::engine::inpoly_vertices(poly);
  if (n <= 0) return -1;
  gk::engine::InpolyWalk walk(poly + 1, n, *pB, *pL);
  for (int cur = 0; cur < n; ++cur)
    if (!walk.edge(cur)) return 0;
  return walk.result();
}
