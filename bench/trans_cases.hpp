// The four transformation cases that bench_gd_trans (one point per call) and bench_trans_n
// (batches) time: their labels and PROJ's equivalent pipelines.
#pragma once

#include <cstdio>

#include "geokern.h"

namespace gk::bench {

inline geo_lab label(const char* text) {
  geo_lab l{};
  if (conv_lab(text, &l, "") != 1) std::fprintf(stderr, "label %s not read\n", text);
  return l;
}

// geographic -> UTM 32, UTM 32 -> UTM 33, UTM 32 ETRS89 -> geographic RT90 (Bessel, seven
// parameters of the bundled definitions), UTM 32 with MSL height -> geographic with ellipsoidal
// height through the bundled EGM96 table.
enum Case { kGeoUtm32, kUtm32Utm33, kDatumShift, kGeoid };

struct Labels {
  geo_lab in, out;
};

inline Labels labels(Case c) {
  switch (c) {
    case kGeoUtm32: return {label("geo_euref89"), label("utm32_euref89")};
    case kUtm32Utm33: return {label("utm32_euref89"), label("utm33_euref89")};
    case kDatumShift: return {label("utm32_euref89"), label("geo_rt90g")};
    default: return {label("utm32Nwgs84"), label("geoEwgs84")};
  }
}

// PROJ's pipeline of a case (checked against gd_trans point by point in bench_gd_trans).
inline const char* pipeline(Case c) {
  switch (c) {
    case kGeoUtm32: return "+proj=utm +zone=32 +ellps=GRS80";
    case kUtm32Utm33:
      return "+proj=pipeline +step +inv +proj=utm +zone=32 +ellps=GRS80 "
             "+step +proj=utm +zone=33 +ellps=GRS80";
    case kDatumShift:
      // RT90 to ETRS89 as def_dtm.txt holds it (coordinate frame), run backwards.
      return "+proj=pipeline +step +inv +proj=utm +zone=32 +ellps=GRS80 "
             "+step +proj=cart +ellps=GRS80 "
             "+step +inv +proj=helmert +x=419.3836 +y=99.3335 +z=591.3451 +rx=-0.850389 "
             "+ry=-1.817277 +rz=7.862238 +s=-0.99496 +convention=coordinate_frame "
             "+step +inv +proj=cart +ellps=bessel";
    case kGeoid:
      // The same EGM96 15' grid as the bundled table, from proj-data.
      return "+proj=pipeline +step +inv +proj=utm +zone=32 +ellps=WGS84 "
             "+step +proj=vgridshift +grids=egm96_15.gtx +multiplier=1";
  }
  return "";
}

}  // namespace gk::bench
