// Differences between two height datums from built-in linear models (a tilted plane each), for
// the pairs that no height-difference grid covers.
#include <array>
#include <cmath>
#include <cstdint>

#include "geokern.h"

namespace {

struct Model {
  int16_t region;  // two letters, first in the high byte
  int16_t cstm;
  int16_t datum;
  int16_t h_dtm1, h_dtm2;  // either order matches
  double c0, c1, c2;       // m, per m, per m
};

constexpr std::array<Model, 1> kModels = {{
    {('D' << 8) | 'K', 2, 4, 208, 210, 0.011, -1.454441043328608e-08, -5.3329504922048954e-08},
}};

// Origin of the tilts and the radii that turn angles into lengths there.
constexpr double kB0 = 0.9779661575341559;
constexpr double kL0 = 0.16115206760080975;
constexpr double kR1 = 6370860.16748734;
constexpr double kR2 = 6390001.43609674;

}  // namespace

extern "C" {

GK_API int h_trans(const geo_lab* lab, int16_t h_dtm, double N, double E, double* dh,
                   char* report) {
  const auto refuse = [&] {
    return s_status(report, "h_trans(i labels error)", ST_ILLEGAL, "non", "", N, E);
  };
  if (lab == nullptr || lab->u_c_lab.lab_type != CRD_LAB) return refuse();
  const crd_lab& c = lab->u_c_lab;
  for (const Model& m : kModels) {
    if (m.region != c.region || m.cstm != c.cstm || m.datum != c.datum) continue;
    // Only the first model of the system counts.
    const bool pair = (c.h_dtm == m.h_dtm1 && h_dtm == m.h_dtm2) ||
                      (c.h_dtm == m.h_dtm2 && h_dtm == m.h_dtm1);
    if (!pair) return refuse();
    const double dB = N - kB0, dL = E - kL0;
    if (dh != nullptr) *dh = m.c0 - m.c1 * kR1 * dB - std::cos(dB) * std::cos(N) * m.c2 * kR2 * dL;
    return 0;
  }
  return refuse();
}

}  // extern "C"
