// The world of the fake core that the wrapper tests load instead of libGeoKern.so: UTM
// "utm32_wgs84" (and any label that begins with it) as the identity, three local systems as
// exact affine maps of it, "utm32_other" as a shift, and "fault", whose transformations raise
// a processor fault (as does any point with N = kFaultN). Points north of kHorizonN are beyond
// the horizon: -3 when a local system takes part, else the warning -2. Shared by fake_core.cpp and the tests, which compute the
// expected values from these maps directly.
#ifndef GK_TESTS_WRAPPER_FAKE_WORLD_HPP
#define GK_TESTS_WRAPPER_FAKE_WORLD_HPP

namespace fake_world {

// Local (x, y) = (a0 + a1*E + a2*N, b0 + b1*E + b2*N) from UTM (E, N).
struct Affine {
  const char* name;
  double a0, a1, a2, b0, b1, b2;
  void forward(double e, double n, double& x, double& y) const {
    x = a0 + a1 * e + a2 * n;
    y = b0 + b1 * e + b2 * n;
  }
  void inverse(double x, double y, double& e, double& n) const {
    const double det = a1 * b2 - a2 * b1;
    const double dx = x - a0, dy = y - b0;
    e = (b2 * dx - a2 * dy) / det;
    n = (a1 * dy - b1 * dx) / det;
  }
};

constexpr Affine kLocal[3] = {
    {"s34j", 123456.7, 0.9996, -0.0123, -5900000.0, 0.0123, 0.9996},
    {"s34s", -400000.0, 1.0002, 0.0051, -5950000.0, -0.0051, 1.0002},
    {"s45b", -700000.0, 0.9990, 0.0200, -6000000.0, -0.0200, 0.9990},
};

constexpr double kOtherShiftE = 100.0;  // utm32_other = UTM + (100, -50)
constexpr double kOtherShiftN = -50.0;
constexpr double kHorizonN = 6500000.0;
constexpr double kGeoidHeight = 10.0;  // added to H when geoid handling is on (req 0)
constexpr double kFaultN = -1234.5;    // a point with this N raises a processor fault

}  // namespace fake_world

#endif
