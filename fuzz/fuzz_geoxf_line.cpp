// Arbitrary bytes as a point file of geoxf: the block line reader, the field splitter, the
// value parser in every unit and hemisphere setting, and the output writer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "../tools/geoxf_io.hpp"

namespace {

using gk::geoxf::Hemisphere;
using gk::geoxf::Kind;
using gk::geoxf::Unit;

// The first input byte picks from both tables like a mixed-radix number: count sel % 3, angle (sel
// / 3) % 6, length (sel / 18) % 4. All 72 combinations fit in one byte; a new entry needs these
// divisors changed too.
const char* const kAngles[] = {"dg", "sx", "nt", "gon", "rad", "mas"};
const char* const kLengths[] = {"m", "km", "cm", "mm"};
FILE* g_null = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_null = std::fopen("/dev/null", "w");
  if (g_null == nullptr) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const unsigned sel = data[0];
  // For sel = 200 this gives three fields, angles in "dg" and lengths in "mm"; its top bit makes
  // the first two fields angles.
  const int want = 1 + sel % 3;
  Unit angle, length;
  if (!gk::geoxf::make_unit(kAngles[(sel / 3) % 6], Kind::kAngle, 1 + sel % 7, &angle) ||
      !gk::geoxf::make_unit(kLengths[(sel / 18) % 4], Kind::kLength, sel % 5, &length))
    std::abort();
  FILE* in = fmemopen(const_cast<uint8_t*>(data + 1), size - 1, "r");
  if (in == nullptr) return 0;
  // Built at the first input, once g_null is open, and kept for all later inputs.
  static gk::geoxf::OutBuf out(g_null);
  auto reader = std::make_unique<gk::geoxf::LineReader>(in);
  std::string_view line;
  while (reader->next(&line)) {
    const gk::geoxf::SplitLine s = gk::geoxf::split_line(line, want);
    if (s.kind != gk::geoxf::LineKind::kPoint) {
      gk::geoxf::put_failed(out, want, " ", s.rest);
      continue;
    }
    double v[3] = {0, 0, 0};
    const Unit* units[3] = {&angle, &angle, &length};
    bool ok = true;
    for (int k = 0; k < want; ++k) {
      const Kind kind = k < 2 && (sel & 0x80) ? Kind::kAngle : Kind::kLength;
      // Recorded per field, so put_point gets the same unit the value was read with.
      units[k] = kind == Kind::kAngle ? &angle : &length;
      const Hemisphere h = kind != Kind::kAngle ? Hemisphere::kNone
                           : k == 0             ? Hemisphere::kNorthSouth
                                                : Hemisphere::kEastWest;
      // The call stands before "&& ok" so that later fields are still parsed after one has failed.
      ok = gk::geoxf::read_value(s.field[k], *units[k], kind, &v[k], h) && ok;
    }
    if (ok) {
      gk::geoxf::put_point(out, v, units, want, s.sep.empty() ? " " : s.sep, s.rest, -(sel % 3));
    } else {
      gk::geoxf::put_failed(out, want, s.sep, s.rest);
    }
  }
  std::fclose(in);
  return 0;
}
