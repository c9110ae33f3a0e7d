// Build identification of the core library.
#include "geokern.h"

namespace gk {
const char* const kVersion = "GeoKern 0.1";
}
