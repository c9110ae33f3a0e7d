/* A program of a library user: links the installed core and transforms one point. */
#include <geokern.h>
#include <stdio.h>
int main(void) {
  geo_lab from, to; geoid_set none = {0}; double n, e, h, gh;
  if (conv_lab("utm32_euref89", &from, "") != CRD_LAB || conv_lab("geo_euref89", &to, "") != CRD_LAB) return 2;
  int st = gd_trans(&from, &to, 6175804.022, 724351.929, 0.0, &n, &e, &h, &gh, 0, &none, "", NULL);
  printf("%s\n%d %.9f %.9f\n", gettabdir(), st, n * 57.29577951308232, e * 57.29577951308232);
  return st < 0;
}
