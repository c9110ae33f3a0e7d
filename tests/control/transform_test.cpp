// Transformations through the control: the wrapper's result codes come back unchanged.
#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>

#include "control_fixture.hpp"
#include "geoxflib.h"

using namespace control_test;
using namespace geoxfocx;

namespace {

// Drives the control through IDispatch as a client would: each test puts the two projection labels
// and XI, YI, ZI as properties, invokes Transform, then checks the returned code and reads XO, YO,
// ZO back. Labels and inputs stay in the control between calls, so they must be put before
// Transform, and a loop on one control inherits the values of the previous round. The last test
// instead covers geoid initialisation, whose state outlives a single control.
struct Reference {
  double e, n, lat_deg, lon_deg;
};

// Blank lines and lines starting with # are skipped. A malformed row is recorded as a failure but
// reading goes on; a file that cannot be opened yields an empty vector, which the caller's size
// check catches.
std::vector<Reference> load_reference() {
  std::ifstream in(GEOKERN_TEST_SRC "/control/data/utm32_geo_reference.txt");
  std::vector<Reference> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    Reference r{};
    if (!(s >> r.e >> r.n >> r.lat_deg >> r.lon_deg)) {
      ADD_FAILURE() << "bad reference line: " << line;
      continue;
    }
    out.push_back(r);
  }
  return out;
}

constexpr double kDeg = std::numbers::pi / 180.0;
// Metres per radian, turning angular differences into ground distances.
constexpr double kEarthRadius = 6378137.0;

// EXPECT rather than ASSERT, because a fatal assertion needs a function returning void; after a
// failed check the value is therefore still read and returned.
int32_t transform(IDispatch* d) {
  Variant r;
  EXPECT_EQ(call(d, DISPID_Transform, {}, &r), S_OK);
  EXPECT_EQ(r.type(), VarType::I4);
  return r.as_i4();
}

}  // namespace

TEST(ControlTransform, Utm32ToGeographicAgainstIndependentValues) {
  const std::vector<Reference> refs = load_reference();
  // Fatal, since with an empty list the loop below would pass without testing anything.
  ASSERT_EQ(refs.size(), 3u);
  ComPtr<IDispatch> d = create_control();
  ComPtr<IControl> c;
  ASSERT_EQ(d->QueryInterface(IID_IControl, c.put()), S_OK);
  // By name, as a script would.
  ASSERT_EQ(put(d.get(), id_of(d.get(), "InputProjection"), Variant::bstr("utm32_euref89")), S_OK);
  ASSERT_EQ(put(d.get(), id_of(d.get(), "OutputProjection"), Variant::bstr("geo_euref89")), S_OK);
  for (const Reference& ref : refs) {
    ASSERT_EQ(put(d.get(), id_of(d.get(), "XI"), Variant::r8(ref.e)), S_OK);
    ASSERT_EQ(put(d.get(), id_of(d.get(), "YI"), Variant::r8(ref.n)), S_OK);
    ASSERT_EQ(put(d.get(), id_of(d.get(), "ZI"), Variant::r8(0.0)), S_OK);
    // Cleared after the property puts, so that the check after the call reflects Transform alone.
    c->SetModifiedFlag(false);
    Variant r;
    ASSERT_EQ(call(d.get(), id_of(d.get(), "Transform"), {}, &r), S_OK);
    EXPECT_EQ(r, Variant::i4(GEOXF_OK));
    // Transform writes the outputs without marking the control modified.
    EXPECT_FALSE(c->IsModified());
    // Radians, longitude first; 1 mm on the ground.
    const double lon = get(d.get(), DISPID_XO).as_r8(), lat = get(d.get(), DISPID_YO).as_r8();
    const double dn = (lat - ref.lat_deg * kDeg) * kEarthRadius;
    // Meridians converge, so a longitude difference shrinks with the cosine of the latitude: at 56
    // degrees, 1e-9 rad is about 6.4 mm times 0.56, or 3.6 mm.
    const double de = (lon - ref.lon_deg * kDeg) * kEarthRadius * std::cos(lat);
    EXPECT_LT(std::hypot(dn, de), 1e-3) << ref.e << " " << ref.n << ": " << dn << " " << de;
  }
}

TEST(ControlTransform, SameLabelGivesTheInputBack) {
  ComPtr<IDispatch> d = create_control();
  put(d.get(), DISPID_InputProjection, Variant::bstr("utm32_euref89"));
  put(d.get(), DISPID_OutputProjection, Variant::bstr("utm32_euref89"));
  put(d.get(), DISPID_XI, Variant::r8(512345.678));
  put(d.get(), DISPID_YI, Variant::r8(6200000.125));
  put(d.get(), DISPID_ZI, Variant::r8(42.5));
  EXPECT_EQ(transform(d.get()), GEOXF_OK);
  EXPECT_NEAR(get(d.get(), DISPID_XO).as_r8(), 512345.678, 1e-6);
  EXPECT_NEAR(get(d.get(), DISPID_YO).as_r8(), 6200000.125, 1e-6);
  // The control hands the height through as the wrapper gives it.
  double x = 0, y = 0, z = -1;
  // The same inputs go straight to the wrapper, and its z is compared exactly, not with 42.5,
  // because this label carries no height.
  ASSERT_EQ(GEOXF_Transform("utm32_euref89", "utm32_euref89", 512345.678, 6200000.125, 42.5, &x, &y, &z), GEOXF_OK);
  EXPECT_EQ(get(d.get(), DISPID_ZO), Variant::r8(z));
}

// The height follows the labels: a label without a height part (utm32_euref89) has no height,
// so a given one is ignored and ZO is 0; a label with one (utm32Eeuref89) keeps it.
TEST(ControlTransform, HeightOnlyWhereTheLabelsHaveOne) {
  ComPtr<IDispatch> d = create_control();
  const struct {
    const char* label;
    double zo;
  } cases[] = {{"utm32_euref89", 0.0}, {"utm32Eeuref89", 42.5}};
  for (const auto& c : cases) {
    put(d.get(), DISPID_InputProjection, Variant::bstr(c.label));
    put(d.get(), DISPID_OutputProjection, Variant::bstr(c.label));
    put(d.get(), DISPID_XI, Variant::r8(512345.678));
    put(d.get(), DISPID_YI, Variant::r8(6200000.125));
    put(d.get(), DISPID_ZI, Variant::r8(42.5));
    // A preset that neither case expects, so the 0.0 or 42.5 found later must have been written by
    // Transform.
    put(d.get(), DISPID_ZO, Variant::r8(-9.0));
    EXPECT_EQ(transform(d.get()), GEOXF_OK) << c.label;
    EXPECT_EQ(get(d.get(), DISPID_ZO), Variant::r8(c.zo)) << c.label;
    EXPECT_NEAR(get(d.get(), DISPID_XO).as_r8(), 512345.678, 1e-6) << c.label;
  }
}

TEST(ControlTransform, RefusedLabelsGiveResultOneAndLeaveTheOutputs) {
  ComPtr<IDispatch> d = create_control();
  put(d.get(), DISPID_XI, Variant::r8(512345.678));
  put(d.get(), DISPID_YI, Variant::r8(6200000.0));
  // An unknown input label, an unknown output label, and a familiar form with zone 99.
  const std::pair<const char*, const char*> cases[] = {
      {"helloworld", "geo_euref89"}, {"utm32_euref89", "helloworld"}, {"utm99_euref89", "geo_euref89"}};
  for (const auto& [in, out] : cases) {
    // Three different presets, renewed each round, so an output that was cleared, swapped or
    // overwritten shows up.
    put(d.get(), DISPID_XO, Variant::r8(-7.0));
    put(d.get(), DISPID_YO, Variant::r8(-8.0));
    put(d.get(), DISPID_ZO, Variant::r8(-9.0));
    put(d.get(), DISPID_InputProjection, Variant::bstr(in));
    put(d.get(), DISPID_OutputProjection, Variant::bstr(out));
    EXPECT_EQ(transform(d.get()), GEOXF_BAD_LABEL) << in << " -> " << out;
    EXPECT_EQ(get(d.get(), DISPID_XO), Variant::r8(-7.0));
    EXPECT_EQ(get(d.get(), DISPID_YO), Variant::r8(-8.0));
    EXPECT_EQ(get(d.get(), DISPID_ZO), Variant::r8(-9.0));
  }
}

// The first call expects GEOXF_OK, so nothing earlier in the same process may have initialised the
// geoid library through this module.
TEST(ControlTransform, GeoidLibraryOnceThenAlready) {
  ComPtr<IDispatch> d = create_control();
  const DispId init = id_of(d.get(), "InitGeoidLibrary");
  Variant r;
  ASSERT_EQ(call(d.get(), init, {Variant::bstr(GEOKERN_DATA_DIR)}, &r), S_OK);
  EXPECT_EQ(r, Variant::i4(GEOXF_OK));
  ASSERT_EQ(call(d.get(), init, {Variant::bstr(GEOKERN_DATA_DIR)}, &r), S_OK);
  EXPECT_EQ(r, Variant::i4(GEOXF_GEOID_ALREADY));
  // A second control shares the module's one wrapper.
  ComPtr<IDispatch> d2 = create_control();
  // The folder plays no part in the answer: the earlier initialisation decides it, even for a path
  // that cannot be loaded. The id looked up on the first control is reused here.
  ASSERT_EQ(call(d2.get(), init, {Variant::bstr("/no/such/folder")}, &r), S_OK);
  EXPECT_EQ(r, Variant::i4(GEOXF_GEOID_ALREADY));
}
