// Polynomial evaluators against hand-computed values and against each other (the fit rows
// written by gpow/gk_cpow must reproduce what gpol/cpol evaluate).
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "geokern.h"

// Pins the smallest case of the row layout: one constant term whatever x and y are, and a returned
// pointer one past the last term written. The -7 in the second slot shows up any write beyond it.
TEST(Poly, GpowDegreeZeroWritesOne) {
  double t[2] = {-7.0, -7.0};
  double* end = gpow(3.0, 4.0, t, 0);
  EXPECT_EQ(end, t + 1);
  EXPECT_EQ(t[0], 1.0);
  EXPECT_EQ(t[1], -7.0);
}

TEST(Poly, GpowDegreeTwoOrder) {
  double t[7];
  t[6] = -7.0;
  const double x = 3.0, y = 5.0;
  EXPECT_EQ(gpow(x, y, t, 2), t + 6);
  // Terms run through the powers of x within each power of y, so x * x comes before y. Small
  // integer inputs keep the products exact, which allows comparison with ==.
  const double want[6] = {1, x, x * x, y, x * y, y * y};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(t[k], want[k]) << k;
  EXPECT_EQ(t[6], -7.0);
}

TEST(Poly, GpowNegativeDegreeWritesNothing) {
  double t[1] = {-7.0};
  EXPECT_EQ(gpow(2.0, 2.0, t, -1), t);
  EXPECT_EQ(t[0], -7.0);
}

TEST(Poly, GpolKnownCoefficients) {
  const double c[6] = {1, 2, 3, 4, 5, 6};
  // At (1, 1) each term is 1, so this checks only the sum of the coefficients; the next point,
  // giving 29, also depends on their order.
  EXPECT_EQ(gpol(c, 2, 1.0, 1.0), 21.0);
  // 1 + 2x + 3x^2 + 4y + 5xy + 6y^2 at (2, -3)
  EXPECT_EQ(gpol(c, 2, 2.0, -3.0), 1 + 4 + 12 - 12 - 30 + 54);
  const double c0[1] = {2.5};
  EXPECT_EQ(gpol(c0, 0, 9.0, 9.0), 2.5);
}

TEST(Poly, GpolEqualsDotProductOfGpowRows) {
  for (int n : {1, 3, 5, 7}) {
    // Number of terms x^i y^j with i + j <= n: degree 3 gives 4 * 5 / 2 = 10.
    const int m = (n + 1) * (n + 2) / 2;
    std::vector<double> c(m), t(m);
    for (int k = 0; k < m; ++k) c[k] = std::sin(1.0 + k) / (1 + k);
    for (double x : {-0.7, 0.3, 1.1})
      for (double y : {-1.3, 0.0, 0.6}) {
        ASSERT_EQ(gpow(x, y, t.data(), n), t.data() + m);
        double dot = 0;
        for (int k = 0; k < m; ++k) dot += c[k] * t[k];
        EXPECT_NEAR(gpol(c.data(), n, x, y), dot, 1e-13) << n << " " << x << " " << y;
      }
  }
}

TEST(Poly, CpolDegreeZeroIsA0) {
  const double a[2] = {1.25, -3.5};
  double re = 0, im = 0;
  EXPECT_EQ(cpol(a, 0, 7.0, 8.0, &re, &im), 1.25);
  EXPECT_EQ(re, 1.25);
  EXPECT_EQ(im, -3.5);
}

// Coefficients are stored as real, imaginary pairs from the constant term up, so degree 3 takes 8
// doubles. The return value repeats the real part.
TEST(Poly, CpolAgainstComplexArithmetic) {
  // (1+2i) + (3-1i) z + (0.5+0.25i) z^2 + (-2+0i) z^3
  const double a[8] = {1, 2, 3, -1, 0.5, 0.25, -2, 0};
  const std::complex<double> z(0.4, -1.3);
  const std::complex<double> want = std::complex<double>(1, 2) + std::complex<double>(3, -1) * z +
                                    std::complex<double>(0.5, 0.25) * z * z - 2.0 * z * z * z;
  double re = 0, im = 0;
  const double r = cpol(a, 3, z.real(), z.imag(), &re, &im);
  EXPECT_NEAR(r, want.real(), 1e-14);
  EXPECT_NEAR(re, want.real(), 1e-14);
  EXPECT_NEAR(im, want.imag(), 1e-14);
}

TEST(Poly, CpowDegreeZeroRows) {
  double r1[2], r2[2];
  gk_cpow(5.0, 6.0, r1, r2, 0);
  EXPECT_EQ(r1[0], 1.0);
  EXPECT_EQ(r1[1], 0.0);
  // -0.0 == 0.0 holds, so only the sign bit can tell them apart.
  EXPECT_TRUE(std::signbit(r1[1]));  // -0
  EXPECT_EQ(r2[0], 0.0);
  EXPECT_EQ(r2[1], 1.0);
}

TEST(Poly, CpowRowsReproduceCpol) {
  const int n = 5;
  double a[2 * (n + 1)];
  for (int k = 0; k < 2 * (n + 1); ++k) a[k] = std::cos(0.3 * k + 0.1) * (k % 3 - 1.2);
  double r1[2 * (n + 1)], r2[2 * (n + 1)];
  for (double x : {-0.9, 0.2, 1.4})
    for (double y : {-0.5, 0.7}) {
      gk_cpow(x, y, r1, r2, n);
      double d1 = 0, d2 = 0;
      for (int k = 0; k < 2 * (n + 1); ++k) {
        // Since Re(a z^k) = Re a Re z^k - Im a Im z^k, r1 carries the negated imaginary power in
        // its odd slots, and r2 gives the imaginary part.
        d1 += r1[k] * a[k];
        d2 += r2[k] * a[k];
      }
      double re = 0, im = 0;
      cpol(a, n, x, y, &re, &im);
      EXPECT_NEAR(d1, re, 1e-13);
      EXPECT_NEAR(d2, im, 1e-13);
    }
}
