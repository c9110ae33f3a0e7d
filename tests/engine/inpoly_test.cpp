// Point in polygon: closed-form cases on a square, a concave polygon, vertices and edges, and
// the touching/passing rules for vertices level with the point.
#include <gtest/gtest.h>

#include <vector>

#include "geokern.h"

namespace {

std::vector<double> make_poly(std::initializer_list<std::pair<double, double>> pts) {
  std::vector<double> p{static_cast<double>(pts.size())};
  for (auto& [b, l] : pts) {
    p.push_back(b);
    p.push_back(l);
  }
  return p;
}

int at(const std::vector<double>& p, double B, double L) { return inpoly(p.data(), &B, &L); }

struct Case {
  double B, L;
  int want;
  const char* what;
};

}  // namespace

TEST(Inpoly, Square) {
  const auto sq = make_poly({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
  const Case cases[] = {
      {5, 5, 1, "centre"},          {-1, 5, -1, "below"},         {11, 5, -1, "above"},
      {5, -1, -1, "west"},          {5, 11, -1, "east"},          {0, 0, 0, "vertex"},
      {10, 10, 0, "opposite vertex"}, {0, 5, 0, "edge along parallel"},
      {10, 3, 0, "top edge"},       {5, 0, 0, "edge along meridian west"},
      {5, 10, 0, "edge along meridian east"}, {0, 11, -1, "level with bottom edge, east"},
      {0, -1, -1, "level with bottom edge, west"}, {10, 12, -1, "level with top edge, east"},
  };
  for (const auto& c : cases) EXPECT_EQ(at(sq, c.B, c.L), c.want) << c.what;
}

TEST(Inpoly, RepeatedClosingVertexIsIgnored) {
  const auto open = make_poly({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
  const auto closed = make_poly({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}});
  for (double B : {-1.0, 0.0, 3.0, 10.0, 12.0})
    for (double L : {-2.0, 0.0, 4.0, 10.0, 11.0}) EXPECT_EQ(at(open, B, L), at(closed, B, L)) << B << " " << L;
}

TEST(Inpoly, ConcaveArrowhead) {
  // A "V" notch from the top: vertices (B, L)
  const auto p = make_poly({{0, 0}, {0, 10}, {10, 10}, {2, 5}, {10, 0}});
  const Case cases[] = {
      {1, 5, 1, "below the notch"},
      {5, 5, -1, "inside the notch"},
      {5, 1, 1, "left arm"},
      {5, 9, 1, "right arm"},
      {2, 5, 0, "notch vertex"},
      {2, 2, 1, "level with the notch vertex, west"},
      {2, 8, 1, "level with the notch vertex, east"},
      {6, 2.5, 0, "on the slanted edge (2,5)-(10,0)"},
      {6, 7.5, 0, "on the slanted edge (10,10)-(2,5)"},
      {6, 7.5 * (1 + 1e-13), 0, "within tolerance of the edge (10,10)-(2,5)"},
      {6, 7.4, -1, "just inside the notch"},
  };
  for (const auto& c : cases) EXPECT_EQ(at(p, c.B, c.L), c.want) << c.what;
}

TEST(Inpoly, SlantedEdgeWithinRelativeTolerance) {
  const auto tri = make_poly({{0, 0}, {3, 7}, {0, 14}});
  // Edge (0,0)-(3,7): L = 7B/3. At B = 1.5 the edge is at L = 3.5.
  EXPECT_EQ(at(tri, 1.5, 3.5), 0);
  EXPECT_EQ(at(tri, 1.5, 3.5 * (1 + 1e-12)), 0);
  EXPECT_EQ(at(tri, 1.5, 3.5 * (1 + 1e-6)), 1);
  EXPECT_EQ(at(tri, 1.5, 3.5 * (1 - 1e-6)), -1);
  // Edge (3,7)-(0,14) runs towards larger L going down: at B = 1.5, L = 10.5.
  EXPECT_EQ(at(tri, 1.5, 10.5 * (1 - 1e-13)), 0);
  EXPECT_EQ(at(tri, 1.5, 10.4), 1);
  EXPECT_EQ(at(tri, 1.5, 10.6), -1);
}

TEST(Inpoly, VertexTouchingTheParallel) {
  // Diamond whose left vertex (5, 0) and right vertex (5, 10) lie on the point's parallel.
  const auto diamond = make_poly({{0, 5}, {5, 10}, {10, 5}, {5, 0}});
  EXPECT_EQ(at(diamond, 5, 5), 1);    // passes through both side vertices
  EXPECT_EQ(at(diamond, 5, 12), -1);  // east of both
  EXPECT_EQ(at(diamond, 5, -2), -1);
  // A polygon whose bottom vertex (2, 5) touches the parallel B = 2 from above and turns back.
  const auto vee = make_poly({{2, 5}, {8, 10}, {8, 0}});
  EXPECT_EQ(at(vee, 2, 8), -1);
  EXPECT_EQ(at(vee, 2, 1), -1);
  EXPECT_EQ(at(vee, 2, 5), 0);
  EXPECT_EQ(at(vee, 5, 5), 1);
  // The same, starting the walk elsewhere so the touching vertex is in the middle of the walk.
  const auto vee2 = make_poly({{8, 10}, {8, 0}, {2, 5}});
  EXPECT_EQ(at(vee2, 2, 8), -1);
  EXPECT_EQ(at(vee2, 2, 1), -1);
  EXPECT_EQ(at(vee2, 5, 5), 1);
}

TEST(Inpoly, TouchAtFirstVertexWithFarEastPredecessor) {
  // The first vertex touches the parallel from above; the last vertex lies east of the point.
  const auto p = make_poly({{0, 0}, {1, 0.5}, {1, 5}});
  EXPECT_EQ(at(p, 0, 1), -1);
  EXPECT_EQ(at(p, 0, -1), -1);
  EXPECT_EQ(at(p, 0.5, 1), 1);
}

TEST(Inpoly, FirstVerticesRunAlongTheParallel) {
  // Starts with an edge on the parallel B = 0 that the polygon leaves upwards at both ends.
  const auto p = make_poly({{0, 2}, {0, 4}, {3, 6}, {3, 0}});
  EXPECT_EQ(at(p, 0, 3), 0);
  EXPECT_EQ(at(p, 0, 5), -1);
  EXPECT_EQ(at(p, 0, 1), -1);
  EXPECT_EQ(at(p, 1, 3), 1);
}

TEST(Inpoly, DegeneratePolygons) {
  const double empty[1] = {0};
  const double B = 0, L = 0;
  EXPECT_EQ(inpoly(empty, &B, &L), -1);
  const double neg[1] = {-3};
  EXPECT_EQ(inpoly(neg, &B, &L), -1);
  const double nan[1] = {std::numeric_limits<double>::quiet_NaN()};
  EXPECT_EQ(inpoly(nan, &B, &L), -1);
  // Only a closing repetition: nothing left.
  const double two_same[5] = {2, 1, 1, 1, 1};
  EXPECT_EQ(inpoly(two_same, &B, &L), -1);
}

TEST(Inpoly, RadiansAsUsedForPlates) {
  const double d = 3.14159265358979323846 / 180;
  const auto p = make_poly({{50 * d, -10 * d}, {50 * d, 30 * d}, {70 * d, 30 * d}, {70 * d, -10 * d}});
  EXPECT_EQ(at(p, 55 * d, 12 * d), 1);
  EXPECT_EQ(at(p, 55 * d, 31 * d), -1);
  EXPECT_EQ(at(p, 50 * d, 0), 0);
}
