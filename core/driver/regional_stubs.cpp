// Stand-ins for the regional transformations until their families are built: each refuses
// every point with ST_ILLEGAL and a report naming the system that is missing, so a plan that
// needs one fails cleanly instead of producing a made-up point. Replaced as the families land.
#include "driver/regional.hpp"

namespace gk::driver {
namespace {

int missing(const char* what, double N, double E, const char* usertxt, FILE* tr_error) {
  return t_status(tr_error, usertxt, what, ST_ILLEGAL, "non", "", N, E);
}

int ng_missing(const geo_lab*, const geo_lab*, double N, double E, double, double*, double*,
               double*, const char* usertxt, FILE* tr_error) {
  return missing("ng_trans(Greenland transformation not installed)", N, E, usertxt, tr_error);
}

}  // namespace

RegionalFn regional_function(int kind) {
  switch (kind) {
    case 1:
    case 3:
      return dk_trans;
    case 4:
      return ng_missing;
    case 5:
      return fe_trans;
    case 6:
      return ee_trans;
    default:
      return nullptr;
  }
}

}  // namespace gk::driver
