// Evaluators of the Danish polynomial tables (real bivariate and conformal).
#include <cmath>

#include "regional/dk_tables.hpp"

namespace gk::dk {

int working_degree(const double* t) {
  const int g = static_cast<int>(t[0]);
  const int n = (g + 1) * (g + 2) / 2;
  const double* a = t + 1;
  const double* b = t + n + 2;
  for (int d = g; d > 0; --d) {
    // Term (i, j) of total degree d: in a, block j entry i; in b, block i entry j. Block k
    // starts at k (g + 1) - k (k - 1) / 2.
    for (int k = 0; k <= d; ++k) {
      const int at = k * (g + 1) - k * (k - 1) / 2 + (d - k);
      if (a[at] != 0.0 || b[at] != 0.0) return d;
    }
  }
  return 0;
}

void real_offsets(const double* t, double N, double E, double* dN, double* dE) {
  const int g = static_cast<int>(t[0]);
  const int n = (g + 1) * (g + 2) / 2;
  *dN = N - t[n + 1];
  *dE = E - t[2 * n + 2];
}

void real_eval(const double* t, double N, double E, double* outN, double* outE, double* d,
               int degree) {
  const int g = static_cast<int>(t[0]);
  const int n = (g + 1) * (g + 2) / 2;
  const double* a = t + 1;
  const double* b = t + n + 2;
  double dN, dE;
  real_offsets(t, N, E, &dN, &dE);
  const int ge = degree >= 0 && degree < g ? degree : g;

  // First output: sum over j of dE^j * P_j(dN), block j holding g-j+1 coefficients of which
  // the first ge-j+1 can be non-zero. The blocks are walked from the last one down, each
  // inner polynomial from its top term.
  double v = 0.0, v_n = 0.0, v_e = 0.0;
  for (int j = ge; j >= 0; --j) {
    const int len = ge - j + 1;
    const double* blk = a + j * (g + 1) - j * (j - 1) / 2;
    double p = 0.0, p_n = 0.0;
    for (int i = len - 1; i >= 0; --i) {
      p_n = p_n * dN + p;
      p = p * dN + blk[i];
    }
    v_e = v_e * dE + v;
    v = v * dE + p;
    v_n = v_n * dE + p_n;
  }
  // Second output: sum over i of dN^i * Q_i(dE), the same shape with the roles exchanged.
  double u = 0.0, u_n = 0.0, u_e = 0.0;
  for (int i = ge; i >= 0; --i) {
    const int len = ge - i + 1;
    const double* blk = b + i * (g + 1) - i * (i - 1) / 2;
    double q = 0.0, q_e = 0.0;
    for (int j = len - 1; j >= 0; --j) {
      q_e = q_e * dE + q;
      q = q * dE + blk[j];
    }
    u_n = u_n * dN + u;
    u = u * dN + q;
    u_e = u_e * dN + q_e;
  }
  *outN = v;
  *outE = u;
  if (d != nullptr) {
    d[0] = v_n;
    d[1] = v_e;
    d[2] = u_n;
    d[3] = u_e;
  }
}

std::complex<double> conf_eval(const double* t, std::complex<double> z) {
  const int L = static_cast<int>(std::fabs(t[0]));
  std::complex<double> w{0.0, 0.0};
  for (int k = L - 2; k >= 4; k -= 2) w = w * z + std::complex<double>(t[k], t[k + 1]);
  return w;
}

}  // namespace gk::dk
