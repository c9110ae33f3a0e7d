// The regional transformations by the driver's regional kind.
#include "driver/regional.hpp"

namespace gk::driver {

RegionalFn regional_function(int kind) {
  switch (kind) {
    case 1:
    case 3:
      return dk_trans;
    case 4:
      return ng_trans;
    case 5:
      return fe_trans;
    case 6:
      return ee_trans;
    default:
      return nullptr;
  }
}

}  // namespace gk::driver
