/* A program linked with the core (which exports its own cpow) still gets the C library's
   complex power: the core's exports are versioned. */
#include <complex.h>
#include <math.h>

int main(void) {
  volatile double re = 0.0, im = 2.0; /* volatile: keep the call out of constant folding */
  double complex z = re + im * I;
  double complex w = cpow(z, 2.0); /* (2i)^2 = -4 */
  return (fabs(creal(w) + 4.0) < 1e-12 && fabs(cimag(w)) < 1e-12) ? 0 : 1;
}
