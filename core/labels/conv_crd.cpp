// Coordinate label reader (kind 1). Provisional: refuses every label until the reader lands.
#include "geokern.h"

#include <cstdio>

extern "C" GK_API int conv_crd(const char* source, const lab_def* def, geo_lab* lab, const void* extra) {
  (void)source;
  (void)extra;
  if (def != nullptr && def->lab_type != CRD_LAB) std::printf("\nconv_crd called with wrong lab_type %d", def->lab_type);
  if (lab != nullptr && def != nullptr) lab->u_c_lab.lab_type = 0;
  return 0;
}
