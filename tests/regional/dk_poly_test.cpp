// The real polynomial evaluator at a table's working degree: the skipped terms are zeros and
// change no bit of the result (the provisional tables are stored at full degree with zeros
// above the linear terms), and the top terms of either output are still found.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "regional/dk_tables.hpp"

namespace {

// Offset of term (i, j) (dN^i dE^j in the first output; dN^j dE^i in the second) in a block
// layout of degree g: block k holds g - k + 1 terms.
int at(int g, int block, int k) { return block * (g + 1) - block * (block - 1) / 2 + k; }

// The table t of degree g re-stored at degree m: terms of total degree above m are dropped
// (into *dropped_nonzero when any of them is not zero), the rest copied.
std::vector<double> restore(const double* t, int m, bool* dropped_nonzero) {
  const int g = static_cast<int>(t[0]);
  const int n = (g + 1) * (g + 2) / 2, nm = (m + 1) * (m + 2) / 2;
  std::vector<double> r(2 * nm + 3, 0.0);
  r[0] = m;
  r[nm + 1] = t[n + 1];
  r[2 * nm + 2] = t[2 * n + 2];
  *dropped_nonzero = false;
  for (int out = 0; out < 2; ++out) {
    const double* src = t + 1 + out * (n + 1);
    double* dst = r.data() + 1 + out * (nm + 1);
    for (int b = 0; b <= g; ++b)
      for (int k = 0; k + b <= g; ++k) {
        const double c = src[at(g, b, k)];
        if (b + k <= m)
          dst[at(m, b, k)] = c;
        else if (c != 0.0)
          *dropped_nonzero = true;
      }
  }
  return r;
}

struct Eval {
  double N, E, d[4];
};

Eval eval(const double* t, double N, double E, int degree) {
  Eval e{};
  gk::dk::real_eval(t, N, E, &e.N, &e.E, e.d, degree);
  return e;
}

// Both tables (of the same expansion point) at a spread of points within 60 km of it, each at
// the given degree (-1: its own).
void expect_same_bits(const double* a, int deg_a, const double* b, int deg_b, const char* what) {
  const int g = static_cast<int>(a[0]);
  const int n = (g + 1) * (g + 2) / 2;
  const double N0 = a[n + 1], E0 = a[2 * n + 2];
  for (double dN : {-61000.5, -1234.25, 0.0, 17.125, 48000.75})
    for (double dE : {-52000.5, -3.5, 0.0, 999.0, 60000.25}) {
      const Eval x = eval(a, N0 + dN, E0 + dE, deg_a), y = eval(b, N0 + dN, E0 + dE, deg_b);
      EXPECT_EQ(x.N, y.N) << what;
      EXPECT_EQ(x.E, y.E) << what;
      for (int k = 0; k < 4; ++k) EXPECT_EQ(x.d[k], y.d[k]) << what << " derivative " << k;
    }
}

TEST(DkPoly, WorkingDegreeSkipsOnlyZeroTermsAndChangesNoBit) {
  const struct {
    const char* name;
    const double* t;
  } tables[] = {
      {"tcts_j_fwd", gk::dk::k_tcts_j_fwd},   {"tcts_j_inv", gk::dk::k_tcts_j_inv},
      {"tcts_s_fwd", gk::dk::k_tcts_s_fwd},   {"tcts_s_inv", gk::dk::k_tcts_s_inv},
      {"tcts_b_fwd", gk::dk::k_tcts_b_fwd},   {"tcts_b_inv", gk::dk::k_tcts_b_inv},
      {"tcts_u_fwd", gk::dk::k_tcts_u_fwd},   {"tcts_u_inv", gk::dk::k_tcts_u_inv},
      {"tcts_ub_fwd", gk::dk::k_tcts_ub_fwd}, {"tcts_ub_inv", gk::dk::k_tcts_ub_inv},
      {"dks_u33_fwd", gk::dk::k_dks_u33_fwd}, {"dks_s34s_inv", gk::dk::k_dks_s34s_inv},
  };
  for (const auto& tb : tables) {
    const int g = static_cast<int>(tb.t[0]);
    const int w = gk::dk::working_degree(tb.t);
    ASSERT_GE(w, 0) << tb.name;
    ASSERT_LE(w, g) << tb.name;
    // The working degree is the lowest one that drops only zeros.
    bool nonzero = true;
    restore(tb.t, w, &nonzero);
    EXPECT_FALSE(nonzero) << tb.name;
    if (w > 0) {
      restore(tb.t, w - 1, &nonzero);
      EXPECT_TRUE(nonzero) << tb.name;
    }
    // At the working degree, the full stored degree, and re-stored at the working degree or
    // padded with zeros above the stored one: the same bits, derivatives included.
    expect_same_bits(tb.t, -1, tb.t, w, tb.name);
    const std::vector<double> own = restore(tb.t, w, &nonzero);
    expect_same_bits(tb.t, w, own.data(), -1, tb.name);
    const std::vector<double> padded = restore(tb.t, g + 3, &nonzero);
    expect_same_bits(tb.t, w, padded.data(), gk::dk::working_degree(padded.data()), tb.name);
    EXPECT_EQ(gk::dk::working_degree(padded.data()), w) << tb.name;
  }
}

TEST(DkPoly, TopTermOfEitherOutputIsEvaluated) {
  // Degree 5, expansion point (1000, 2000): one term of total degree 5 at a time.
  constexpr int g = 5, n = (g + 1) * (g + 2) / 2;
  const double N = 1000.0 + 3.0, E = 2000.0 - 2.0;  // dN = 3, dE = -2
  for (int out = 0; out < 2; ++out)
    for (int b = 0; b <= g; ++b) {
      std::vector<double> t(2 * n + 3, 0.0);
      t[0] = g;
      t[n + 1] = 1000.0;
      t[2 * n + 2] = 2000.0;
      t[1 + out * (n + 1) + at(g, b, g - b)] = 1.5;
      double vN, vE;
      EXPECT_EQ(gk::dk::working_degree(t.data()), g);
      gk::dk::real_eval(t.data(), N, E, &vN, &vE, nullptr, gk::dk::working_degree(t.data()));
      // First output: block b is the power of dE; second output: the power of dN.
      const double want = out == 0 ? 1.5 * std::pow(-2.0, b) * std::pow(3.0, g - b)
                                   : 1.5 * std::pow(3.0, b) * std::pow(-2.0, g - b);
      EXPECT_DOUBLE_EQ(out == 0 ? vN : vE, want) << "output " << out << " block " << b;
      EXPECT_EQ(out == 0 ? vE : vN, 0.0);
    }
}

}  // namespace
