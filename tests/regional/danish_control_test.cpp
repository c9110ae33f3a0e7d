// The control computation of the conformal Danish steps: what a miss reports (each function
// its own form), and when a provisional table counts as used.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "geokern.h"
#include "regional/dk_conformal.hpp"
#include "regional/dk_plan.hpp"
#include "regional/dk_tables.hpp"

namespace {

using gk::dk::ConfPair;

// A copy of a conformal table with one value changed: a constant term moved by a known amount
// makes the back point miss the input by that amount in one coordinate.
struct Table {
  std::vector<double> v;
  Table(const double* t, int index, double shift) : v(t, t + static_cast<int>(std::abs(t[0]))) {
    v[index] += shift;
  }
};

// The two position values and the two differences of a report written to a stream.
struct Report {
  std::string text;
  std::vector<double> pos, diff;
};

// The metre values of the line behind mark: each is written with its digits grouped by blanks
// and followed by its unit ("+80 000.100 m").
std::vector<double> numbers_after(const std::string& text, const std::string& mark) {
  std::vector<double> out;
  const size_t at = text.find(mark);
  if (at == std::string::npos) return out;
  const size_t from = at + mark.size();
  const size_t end = std::min(text.find('\n', from), text.size());
  std::string value;
  for (size_t k = from; k < end; ++k) {
    const char ch = text[k];
    if (ch == 'm') {
      out.push_back(std::strtod(value.c_str(), nullptr));
      value.clear();
    } else if (ch != ' ') {
      value += ch;
    }
  }
  return out;
}

template <class Call>
Report report_of(Call call, int* status) {
  std::FILE* f = std::tmpfile();
  Report r;
  if (f == nullptr) return r;
  *status = call(f);
  std::rewind(f);
  char buf[1024];
  buf[std::fread(buf, 1, sizeof buf - 1, f)] = '\0';
  std::fclose(f);
  r.text = buf;
  // The position line follows the ERROR line; the differences stand behind "diff".
  const size_t nl = r.text.find('\n', r.text.find("fnc:"));
  if (nl != std::string::npos) {
    const std::string rest = r.text.substr(nl);
    r.pos = numbers_after(rest, "\n");
  }
  r.diff = numbers_after(r.text, "diff");
  return r;
}

// --- what a missed control reports --------------------------------------------------------------

TEST(ConformalControl, ForcedMissReportsEachFunctionsOwnDifference) {
  using namespace gk::dk;
  constexpr double kShift = 0.1;  // m, well beyond every tolerance (at most 0.01)
  // Index 4 is the real, 5 the imaginary part of the constant term c0. Which output coordinate
  // a part lands in follows from how each function reads w: s34jtos gives an s34j point as
  // (Re w, Im w) and an os point as (Im w, Re w); the others (Re w, Im w).
  const Table s34jtos_inv(k_s34jtos_inv, 4, kShift), s34jtos_fwd(k_s34jtos_fwd, 4, kShift);
  const Table s34stkk_inv(k_s34stkk_inv, 4, kShift);
  const Table utgs_d_inv(k_utgs_d_inv, 4, kShift), utgs_b_fwd(k_utgs_b_fwd, 5, kShift);
  const Table utsb_inv(k_utsb_inv, 4, kShift), utsb_fwd(k_utsb_fwd, 5, kShift);

  const ConfPair s34jtos_back{k_s34jtos_fwd, s34jtos_inv.v.data(), false};
  const ConfPair s34jtos_fore{s34jtos_fwd.v.data(), k_s34jtos_inv, false};
  const ConfPair s34stkk_p{k_s34stkk_fwd, s34stkk_inv.v.data(), false};
  const ConfPair utgs_d{k_utgs_d_fwd, utgs_d_inv.v.data(), false};
  const ConfPair utgs_b{utgs_b_fwd.v.data(), k_utgs_b_inv, false};
  const ConfPair utgs_d_ok{k_utgs_d_fwd, k_utgs_d_inv, false};
  const ConfPair utgs_b_ok{k_utgs_b_fwd, k_utgs_b_inv, false};
  const ConfPair utsb_back{k_utsb_fwd, utsb_inv.v.data(), false};
  const ConfPair utsb_fore{utsb_fwd.v.data(), k_utsb_inv, false};

  // Expected (dN, dE) of the report; back-point functions show back minus input, utsb shows
  // input minus back.
  const struct Case {
    const char* name;
    const char* fnc;
    double N, E;
    bool shows_input;
    double dN, dE;
    std::function<int(double, double, double*, double*, std::FILE*)> run;
  } cases[] = {
      {"s34jtos +1", "s34jtos", 80000, 300000, false, kShift, 0,
       [&](double N, double E, double* n, double* e, std::FILE* f) {
         return s34jtos_pair(s34jtos_back, N, E, n, e, 1, "", f);
       }},
      // The os point of (80000, 300000); its back point is an os point, E = Re w.
      {"s34jtos -1", "s34jtos", -17157.7, 75204.1, false, 0, kShift,
       [&](double N, double E, double* n, double* e, std::FILE* f) {
         return s34jtos_pair(s34jtos_fore, N, E, n, e, -1, "", f);
       }},
      {"s34stkk +1", "s34stkk", 140000, 72000, false, kShift, 0,
       [&](double N, double E, double* n, double* e, std::FILE* f) {
         return s34stkk_pair(s34stkk_p, N, E, n, e, 1, "", f);
       }},
      {"utgs d +1", "utgs", 6206216.61, 500000, false, kShift, 0,
       [&](double N, double E, double* n, double* e, std::FILE* f) {
         return utgs_pair(utgs_d, utgs_b_ok, N, E, n, e, 'd', 1, "", f);
       }},
      {"utgs b -1", "utgs", 18000, 21000, false, 0, kShift,
       [&](double N, double E, double* n, double* e, std::FILE* f) {
         return utgs_pair(utgs_d_ok, utgs_b, N, E, n, e, 'b', -1, "", f);
       }},
      {"utsb +1", "utsb", 6132585.68, 619480.26, true, -kShift, 0,
       [&](double N, double E, double* n, double* e, std::FILE* f) {
         return utsb_pair(utsb_back, N, E, n, e, 1, "", f);
       }},
      {"utsb -1", "utsb", 6133421.13, 494690.03, true, 0, -kShift,
       [&](double N, double E, double* n, double* e, std::FILE* f) {
         return utsb_pair(utsb_fore, N, E, n, e, -1, "", f);
       }},
  };
  // The true pairs round-trip within their tolerance (at most 0.01): the miss is the shift.
  constexpr double kSlack = 0.011;
  for (const Case& c : cases) {
    double n = -1, e = -1;
    int st = 0;
    const Report r = report_of([&](std::FILE* f) { return c.run(c.N, c.E, &n, &e, f); }, &st);
    EXPECT_EQ(st, ST_TOLERANCE) << c.name;
    EXPECT_NE(n, -1.0) << c.name;  // the result stands
    EXPECT_NE(r.text.find(std::string("fnc: ") + c.fnc), std::string::npos) << c.name << r.text;
    ASSERT_EQ(r.diff.size(), 2u) << c.name << r.text;
    EXPECT_NEAR(r.diff[0], c.dN, kSlack) << c.name << r.text;
    EXPECT_NEAR(r.diff[1], c.dE, kSlack) << c.name << r.text;
    // The position shown: the input, or the back point (the input moved by the shift).
    ASSERT_EQ(r.pos.size(), 2u) << c.name << r.text;
    const double sN = c.shows_input ? 0.0 : c.dN, sE = c.shows_input ? 0.0 : c.dE;
    EXPECT_NEAR(r.pos[0], c.N + sN, kSlack) << c.name << r.text;
    EXPECT_NEAR(r.pos[1], c.E + sE, kSlack) << c.name << r.text;
  }
}

// --- when a provisional table counts as used ---------------------------------------------------

// The count of provisional uses that a call adds.
template <class Call>
std::uint64_t notes_of(Call call) {
  const std::uint64_t before = gk::dk::provisional_uses();
  call();
  return gk::dk::provisional_uses() - before;
}

TEST(ProvisionalNote, RaisedExactlyWhenAResultIsWritten) {
  using namespace gk::dk;
  ASSERT_TRUE(k_s34stkk_fwd_provisional || k_s34stkk_inv_provisional);
  ASSERT_TRUE(k_s34jtos_fwd_provisional || k_s34jtos_inv_provisional);
  ASSERT_TRUE(k_utgs_d_fwd_provisional || k_utgs_d_inv_provisional);
  ASSERT_TRUE(k_dks_u33_fwd_provisional || k_dks_u33_inv_provisional);
  // utsb's own tables are published: the same code run on a pair flagged provisional.
  const ConfPair utsb_flagged{k_utsb_fwd, k_utsb_inv, true};
  const struct {
    const char* name;
    std::function<int(double*, double*)> run;
    bool written;
    int status;
  } cases[] = {
      {"s34stkk, first pass out of range",
       [](double* n, double* e) { return s34stkk(400000, 72000, n, e, 1, "", nullptr); }, false,
       ST_BOUNDARY_SERIOUS},
      {"s34stkk", [](double* n, double* e) { return s34stkk(140000, 72000, n, e, 1, "", nullptr); },
       true, 0},
      {"s34jtos, first pass out of range",
       [](double* n, double* e) { return s34jtos(40000, 300000, n, e, 1, "", nullptr); }, false,
       ST_BOUNDARY_SERIOUS},
      {"s34jtos, direction 0",
       [](double* n, double* e) { return s34jtos(80000, 300000, n, e, 0, "", nullptr); }, false,
       ST_ILLEGAL},
      {"s34jtos", [](double* n, double* e) { return s34jtos(80000, 300000, n, e, 1, "", nullptr); },
       true, 0},
      {"utgs, outside its box",
       [](double* n, double* e) { return utgs(6000000, 500000, n, e, 'd', 1, "", nullptr); }, false,
       ST_BOUNDARY_SERIOUS},
      {"utgs",
       [](double* n, double* e) { return utgs(6206216, 500000, n, e, 'd', 1, "", nullptr); }, true,
       0},
      {"utsb -1, outside the sb box",
       [&](double* n, double* e) {
         return utsb_pair(utsb_flagged, 6100000, 494690, n, e, -1, "", nullptr);
       },
       false, ST_BOUNDARY_SERIOUS},
      {"utsb +1, first pass out of range",
       [&](double* n, double* e) {
         return utsb_pair(utsb_flagged, 6132585, 800000, n, e, 1, "", nullptr);
       },
       false, ST_BOUNDARY_SERIOUS},
      // The sb result lies east of the sb box: refused, but the output stands.
      {"utsb +1, result outside the sb box",
       [&](double* n, double* e) {
         return utsb_pair(utsb_flagged, 6132585, 646000, n, e, 1, "", nullptr);
       },
       true, ST_BOUNDARY_SERIOUS},
      {"utsb +1",
       [&](double* n, double* e) {
         return utsb_pair(utsb_flagged, 6132585, 619480, n, e, 1, "", nullptr);
       },
       true, 0},
      // dks_tr writes its result only at the end of its chain (0 when a step fails).
      {"dks_tr, dks point outside the open box",
       [](double* n, double* e) { return dks_tr("dks", "u33", 249998, 120000, n, e, "", nullptr); },
       false, ST_BOUNDARY_SERIOUS},
      {"dks_tr",
       [](double* n, double* e) { return dks_tr("dks", "u33", 270000, 120000, n, e, "", nullptr); },
       true, 0},
  };
  for (const auto& c : cases) {
    double n = -1, e = -1;
    int st = 0;
    const std::uint64_t notes = notes_of([&] { st = c.run(&n, &e); });
    const bool written = n != -1.0 && !(n == 0.0 && e == 0.0);
    EXPECT_EQ(st, c.status) << c.name;
    ASSERT_EQ(written, c.written) << c.name << " (status " << st << ")";
    EXPECT_EQ(notes, c.written ? 1u : 0u) << c.name << " (status " << st << ")";
  }
  // A chain into dks that lands outside the closed dks box is refused with nothing delivered.
  double uN, uE, n, e;
  gen_pol(k_dks_u33_fwd, k_dks_u33_inv, 249997.999, 120000, &uN, &uE);
  EXPECT_EQ(notes_of([&] {
              EXPECT_EQ(dks_tr("u33", "dks", uN, uE, &n, &e, "", nullptr), ST_BOUNDARY_SERIOUS);
            }),
            0u);
}

// is_provisional, read from the tables' flags, agrees with the notes raised by a transformation
// of a point that the pair carries.
TEST(ProvisionalNote, QueryAgreesWithTheNotesOfDkTrans) {
  const double kDeg = 3.14159265358979323846 / 180.0;
  const struct {
    const char* from;
    const char* to;
    double N, E;
  } cases[] = {
      {"utm32_ed50", "sb", 6132585.68, 619480.26},  // published pair only
      {"geo_ed50", "utm32_ed50", 56 * kDeg, 10 * kDeg},
      {"utm32_ed50", "utm33_ed50", 6200000, 560000},
      {"utm32_ed50", "tc32_ed50", 6200000, 560000},
      {"s34j", "utm32_ed50", 168000, 276000},
      {"utm32_ed50", "gs", 6200000, 560000},
      {"s34s", "kk", 140000, 72000},
      {"tc32_ed50", "s45b", 6130000, 880000},
  };
  for (const auto& c : cases) {
    geo_lab from{}, to{};
    ASSERT_EQ(conv_lab(c.from, &from, ""), CRD_LAB) << c.from;
    ASSERT_EQ(conv_lab(c.to, &to, ""), CRD_LAB) << c.to;
    double N, E, H;
    int st = 0;
    const std::uint64_t notes =
        notes_of([&] { st = dk_trans(&from, &to, c.N, c.E, 0, &N, &E, &H, "", nullptr); });
    ASSERT_GE(st, ST_BOUNDARY_INACCURATE) << c.from << " -> " << c.to;
    EXPECT_EQ(notes > 0, gk::dk::is_provisional(c.from, c.to)) << c.from << " -> " << c.to;
  }
}

}  // namespace
