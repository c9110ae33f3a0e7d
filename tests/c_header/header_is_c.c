/* The public header must be usable from plain C. */
#include "geokern.h"

int main(void) {
  geo_lab lab = {0};
  return lab.u_hdr.lab_type;
}
