/* A C program that uses the C library's complex arithmetic, includes geokern.h beside the
   standard headers and links GeoKern before libm: cpow stays the complex power, and the core's
   power rows are there under their own name. */
#include <complex.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "geokern.h"

int main(void) {
  volatile double re = 1.0, im = 2.0; /* volatile: keep the call out of constant folding */
  double complex z = re + im * I;
  double complex w = cpow(z, 2.0); /* (1 + 2i)^2 = -3 + 4i */
  if (fabs(creal(w) + 3.0) > 1e-12 || fabs(cimag(w) - 4.0) > 1e-12) {
    printf("cpow((1+2i), 2) = %g %g\n", creal(w), cimag(w));
    return 1;
  }
  double r1[4], r2[4];
  gk_cpow(re, im, r1, r2, 1); /* rows of 1 and z: (1, 0), (1, -2); (0, 1), (2, 1) */
  if (r1[0] != 1.0 || r1[1] != 0.0 || r1[2] != 1.0 || r1[3] != -2.0 || r2[2] != 2.0 || r2[3] != 1.0) {
    printf("gk_cpow rows wrong\n");
    return 1;
  }
  return 0;
}
