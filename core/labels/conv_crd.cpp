// Coordinate label reader (kind 1): turns a classified mini-label and its parameter text into a
// crd_lab. The fixed constants of every predefined national system live here; datums and
// ellipsoids come from the definition files, and set_trc derives the projection constants.
//
// Fixed angles are written in degrees, minutes and seconds and converted with the same
// factors as the unit reader, so a constant gives the same bits whether it is tabled here or
// read from a text. The Estonian, Icelandic and ETRS values are read through the unit reader
// from their texts, as they always have been.
#include "labels/conv_crd.hpp"

#include "labels/latin1.hpp"

#include <array>
#include <initializer_list>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace gk::crd {
namespace {

// The angle helpers divide by these factors instead of multiplying by a reciprocal, which could
// round differently in the last bit.
constexpr double kDegPerRad = 57.29577951308232;    // "dg" of the unit table
constexpr double kSecPerRad = 206264.80624709636;   // "sx" of the unit table
// read_parameters compares B0 with this value by ==, so only an angle that converts to exactly
// this double counts as a pole.
constexpr double kHalfPi = 1.5707963267948966;

constexpr double deg(double d) { return d / kDegPerRad; }
// Degrees, minutes, seconds; the sign of the degrees applies to the whole angle.
constexpr double dms(double d, double m, double s = 0.0) {
  // Works on the absolute degrees and puts the sign back at the end: dms(-2, 21) gives 7200 + 1260
  // = 8460 seconds, hence -8460. An angle between 0 and -1 degree cannot be written this way,
  // because zero degrees carries no sign here.
  const double sec = (d < 0 ? -d : d) * 3600.0 + m * 60.0 + s;
  return (d < 0 ? -sec : sec) / kSecPerRad;
}

constexpr int16_t kDK = 17483, kFE = 17989, kGR = 18258, kSV = 21334, kEE = 17733, kQA = 29025;

// Greenland conformal conics, zones 1 to 8: central meridians (degrees) of the western and
// eastern series.
constexpr std::array<double, 8> kGkWestL0{-40, -64, -64, -52, -52, -52, -52, -48};
// Both series are indexed by zone - 1, so zone 5 of the eastern series gives -24.
constexpr std::array<double, 8> kGkEastL0{-40, -24, -20, -24, -24, -32, -40, -48};

// Value of a unit text such as "573103.19415sx" or "6375km".
double unit_value(const char* text) {
  // The descriptor and the used length are dropped, so a text that does not parse goes unnoticed.
  // Pass only fixed texts known to be good.
  tpd t{};
  int used = 0;
  return sgetg(text, &t, &used, "");
}

bool in(std::string_view s, std::initializer_list<std::string_view> names) {
  for (std::string_view n : names)
    if (s == n) return true;
  return false;
}

// Working state of one parse.
struct Parse {
  // The methods write straight into the caller's record, while main, dname, sep and drop_sep hold
  // what parse still needs to build mlb and to look up the datum.
  crd_lab& c;
  const lab_def& def;
  char main[MLBLNG] = {};
  // Name under which the datum is looked up. It starts as the datum part of the label, but
  // set_datum changes only this copy; the text put into mlb still comes from def.dtm.
  char dname[MLBLNG] = {};
  int sep = 0;
  // Keeps the separator out of mlb without clearing sep, which parse tests again before the check
  // sum.
  bool drop_sep = false;

  // Must be called after any rewrite of main when main is the source, because the text is copied
  // at the time of the call.
  void set_datum(const char* name) {
    std::snprintf(dname, sizeof dname, "%s", name);
  }
  void datum_is_main() { set_datum(main); }
  // Only marks the result. The parse goes on, and since parse never sets lab_type again after this
  // point, its return value is 0.
  void no_label() { c.lab_type = 0; }

  // Zone number from the ndig digits at pos; -1 when one of them is missing or no digit.
  int zone(std::size_t pos, int ndig) const {
    // Reads at most ndig digits and ignores what follows: at pos 3 with ndig 2, "utm32" gives 32
    // and "utm3" gives -1. A pos beyond the end also gives -1.
    const std::size_t len = std::strlen(main);
    int z = 0, n = 0;
    while (pos < len && n < ndig && latin1::is_digit(static_cast<unsigned char>(main[pos]))) {
      z = 10 * z + (main[pos] - '0');
      ++pos;
      ++n;
    }
    return n < ndig ? -1 : z;
  }

  void tm(double B0, double N0, double L0, double E0, double scale) {
    c.B0 = B0;
    c.N0 = N0;
    c.L0 = L0;
    c.E0 = E0;
    c.scale = scale;
  }

  // UTM from the zone at pos; false (no label) for a zone outside 1 to 60.
  bool utm(std::size_t pos, bool south) {
    const int z = zone(pos, 2);
    if (z < 1 || z > 60) {
      no_label();
      return false;
    }
    // Zones are 6 degrees wide and zone 1 is centred on -177, so zone 32 gives 6 * 32 - 183 = 9
    // degrees. The southern false northing keeps northings positive below the equator.
    tm(0.0, south ? 10000000.0 : 0.0, deg(6.0 * z - 183.0), 500000.0, 0.9996);
    return true;
  }

  void cartesian();
  void geographic();
  void transverse_mercator();
  void mercator();
  void lambert();
  void stereographic();
  void equal_area();
  void system34();
  void gs_conic();
  void fixed_constants();
};

void Parse::cartesian() {
  // Three coordinates whatever the separator was; this replaces the count parse derived from
  // def.sepch.
  c.ncoord = 3;
  sep = '_';
  const std::string_view d(dname);
  // The datum name alone can select mode 10, so a label with an eesti42 datum part and one defined
  // with mode 10 end up with the same settings.
  if (d == "eesti42") c.mode = 10;
  if (c.mode == 10) {
    set_datum("eesti42");
    c.region = kEE;
    c.imit = 6;
    drop_sep = true;
  } else if (in(d, {"eesti42", "eeold42", "eepv37"})) {
    c.region = kEE;
    c.imit = 6;
  }
}

void Parse::geographic() {
  const std::string_view d(dname);
  // The datum part gs or gsb overrides the mode of the definition, and it has to do so before the
  // switch looks at the mode.
  if (d == "gs") c.mode = 2;
  if (d == "gsb") c.mode = 3;
  switch (c.mode) {
    case 0:
    case -1:
      if (in(d, {"eesti42", "eeold42", "eepv37"})) {
        c.region = kEE;
        c.imit = 6;
      }
      if (c.mode == -1) {
        c.mode = 0;
        c.p_seq = 1;
      }
      break;
    case 2:
    case 3:
      set_datum(c.mode == 2 ? "gs" : "gsb");
      c.region = kDK;
      c.imit = 1;
      c.W_lng = 1;
      drop_sep = true;
      break;
    case 4:
    case 5:
      datum_is_main();
      c.region = kFE;
      c.imit = 5;
      break;
    case 10:
      set_datum("eesti42");
      c.region = kEE;
      c.imit = 6;
      drop_sep = true;
      break;
    case 132:
      // A datum part given in the label wins; ed50 is only the default when there is none.
      if (def.dtm == nullptr || def.dtm[0] == '\0') {
        set_datum("ed50");
        c.imit = 3;
      }
      break;
    default:
      break;
  }
}

void Parse::transverse_mercator() {
  switch (c.mode) {
    case 0:
    case 1:
    case -1:
    case 9:
      // The hemisphere is read from the mode before abs removes the sign. After that a southern
      // label differs from a northern one only in N0. With a bad zone the mode is left alone, as
      // the label is void anyway.
      if (utm(3, c.mode == -1)) c.mode = static_cast<int16_t>(std::abs(c.mode));
      break;
    case 100:
    case 101:
    case -101:
      // Here the zone digits start one place later than in the plain form. The call needs the old
      // mode for the hemisphere, so the renumbering below must follow it.
      utm(4, c.mode == -101);
      c.mode = static_cast<int16_t>(c.mode == 100 ? 0 : (c.mode == 101 ? 1 : -1));
      c.p_seq = 1;
      break;
    case 13:
      // The zone digits start at position 7 and the system is taken as northern. The datum is
      // fixed, whatever the label's datum part says.
      utm(7, false);
      c.mode = 0;
      set_datum("etrf89");
      drop_sep = true;
      break;
    // Nothing is tabled for this mode; read_parameters fills the constants when def.npar is above
    // 0.
    case 2:
      break;
    case -2:
      c.mode = 2;
      c.p_seq = 1;
      break;
    case 3:
    case -3:
      datum_is_main();
      c.region = kDK;
      tm(0.0, 0.0, deg(12.8), 500000.0, 0.999999);
      if (c.mode == -3) {
        // Shares the meridian and scale of mode 3 but has another false origin. These lines must
        // follow tm, which would overwrite them.
        c.N0 = -5895000.0;
        c.E0 = 119000.0;
        c.imit = 1;
        c.mode = 3;
      }
      break;
    case 4:
    case -4:
      datum_is_main();
      c.region = kDK;
      c.imit = 1;
      tm(0.0, 0.0, dms(10, 58), 500000.0, 0.999999);
      if (c.mode == -4) {
        c.p_seq = 1;
        c.mode = 4;
      }
      break;
    case 5:
    case 6: {
      // Mode 5 has two zone digits, mode 6 has one. Zones 0 to 2 and 21, 24 and 27 exist; any
      // other value, including -1 for missing digits, voids the label.
      const int z = zone(4, c.mode == 5 ? 2 : 1);
      c.region = kEE;
      c.imit = 6;
      set_datum("eesti42");
      c.N0 = 0.0;
      if (z >= 0 && z <= 2) {
        // Rewrites the name with a single digit, so zone 01 and zone 1 give the same main part in
        // mlb. For zone 1 the constants are L0 = 3 + 21.95 = 24.95 degrees and E0 = 1250000 m.
        std::snprintf(main, sizeof main, "eetm%1d", z);
        c.B0 = deg(0.1);
        c.L0 = deg(3.0 * z + 21.95);
        c.E0 = 1000000.0 * z + 250000.0;
      } else if (z == 21 || z == 24 || z == 27) {
        c.B0 = 0.0;
        c.L0 = deg(z);
        // The zone number is the meridian itself, but the leading digit of E0 does not follow from
        // it, so the three eastings are listed. The scale stays at the 1.0 set by parse.
        c.E0 = z == 21 ? 4500000.0 : (z == 24 ? 500000.0 : 5500000.0);
      } else {
        no_label();
      }
      break;
    }
    case 7:
      set_datum("eeref89");
      c.region = kEE;
      tm(0.0, 0.0, deg(24.0), 500000.0, 0.9996);
      break;
    case 8: {
      // The two digits are the central meridian in degrees and must be a multiple of 3. The
      // easting carries the meridian divided by 3 as its millions: 24 gives 8 * 1000000 + 500000 =
      // 8500000 m.
      const int z = zone(2, 2);
      if (z < 0 || z % 3 != 0) {
        no_label();
        break;
      }
      tm(0.0, 0.0, deg(z), 1000000.0 * (z / 3) + 500000.0, 1.0);
      if (z == 21 || z == 24 || z == 27) {
        c.region = kEE;
        // With etrf89 imit stays 0, so print_label still puts the region prefix before the label;
        // the value 6 suppresses it.
        if (std::string_view(dname) != "etrf89") c.imit = 6;
      }
      break;
    }
    case 10:
    case 11:
    case 12:
      set_datum("etrf89");
      c.region = kDK;
      if (c.mode == 10) tm(0.0, 0.0, deg(9.5), 200000.0, 0.99995);
      if (c.mode == 11) tm(0.0, 0.0, deg(12.0), 500000.0, 0.99995);
      if (c.mode == 12) tm(0.0, 0.0, deg(15.0), 900000.0, 1.0);
      break;
    case 14:
      set_datum("etrf89");
      c.region = kDK;
      tm(0.0, -6092030.0, dms(12, 34), 40000.0, 1.0);
      break;
    case 15:
    case 16:
    case 17:
    case 18:
      set_datum("etrf89");
      c.region = kDK;
      c.p_seq = 1;
      if (c.mode == 15) tm(0.0, -5000000.0, deg(9.0), 200000.0, 0.99998);
      if (c.mode == 16) tm(0.0, -5000000.0, deg(10.0), 400000.0, 0.99998);
      if (c.mode == 17) tm(0.0, -5000000.0, dms(11, 45), 600000.0, 0.99998);
      if (c.mode == 18) tm(0.0, -5000000.0, deg(15.0), 800000.0, 1.0);
      break;
    case 38:
    case 90:
      datum_is_main();
      c.region = kSV;
      // Both modes share all constants and take the scale 1.0 from parse; only mode 38 sets imit.
      if (c.mode == 38) c.imit = 1;
      c.B0 = 0.0;
      c.N0 = 0.0;
      c.L0 = dms(15, 48, 29.8);
      c.E0 = 1500000.0;
      break;
    case 50:
      datum_is_main();
      c.region = kFE;
      c.imit = 5;
      // Becomes an ordinary mode 0 label. The constants equal those of UTM zone 29, since 6 * 29 -
      // 183 = -9.
      c.mode = 0;
      tm(0.0, 0.0, deg(-9.0), 500000.0, 0.9996);
      break;
    case 132:
      set_datum("ed50");
      c.region = kDK;
      c.imit = 1;
      tm(0.0, 0.0, deg(9.0), 500000.0, 0.9996);  // zone = mode - 100 = 32
      // Supplies a separator where the definition has none; parse still leaves '_' out of mlb when
      // def.pd is set.
      if (sep == 0) sep = '_';
      break;
    case -40:
      datum_is_main();
      c.region = kQA;
      tm(deg(25.0), 500000.0, dms(50, 49), 400000.0, 0.999996);
      c.mode = 40;
      break;
    case -39:
    case -41:
      // Mode -39 names its own datum, while -41 keeps the datum part of the label. Both tests on
      // the sign have to come before the mode is made positive.
      if (c.mode == -39) datum_is_main();
      c.region = kQA;
      tm(dms(24, 27), 300000.0, dms(51, 13), 200000.0, 0.99999);
      c.mode = static_cast<int16_t>(c.mode == -39 ? 39 : 41);
      break;
    default:
      break;
  }
}

void Parse::mercator() {
  switch (c.mode) {
    case 0:
      break;
    case 1:
    case 2:
      // Mode 1 is tied to ed50, whereas mode 2 accepts another datum from the label.
      if (c.mode == 1) {
        set_datum("ed50");
        c.imit = 3;
      } else if (dname[0] == '\0') {
        // The Danish Mercator is an ed50 system; without a datum part it names nothing else.
        set_datum("ed50");
      }
      c.region = kDK;
      c.B0 = deg(56.0);
      c.L0 = deg(9.0);
      c.N0 = 500000.0;
      c.E0 = 500000.0;
      break;
    case 9:
      c.B0 = c.N0 = c.L0 = c.E0 = 0.0;
      break;
    default:
      no_label();
  }
}

void Parse::lambert() {
  switch (c.mode) {
    case 1:
    case 2:
    case 3:
      break;
    case 4:
    case 5:
    case 8:
      if (c.mode == 5)
        set_datum("etrf89");
      else
        datum_is_main();
      c.region = kFE;
      // One standard parallel at the latitude of origin. The three variants differ in datum, false
      // origin and imit, and all end as mode 1, so every test on the old mode comes before that
      // assignment.
      c.B0 = c.B1 = deg(62.0);
      c.L0 = deg(-9.0);
      c.W_crd = 1;
      c.N0 = c.E0 = (c.mode == 8) ? 700000.0 : 500000.0;
      if (c.mode != 5) c.imit = 5;
      c.mode = 1;
      break;
    case 6:
    case 7: {
      const int z = zone(2, 1);
      if (z < 1 || z > 8) {
        no_label();
        break;
      }
      c.region = kGR;
      // Each zone covers 3 degrees of latitude, counted southwards: zone 1 has B0 = 81 and B1 =
      // 82.5 degrees, zone 8 has B0 = 60 and B1 = 61.5. The check on z above also keeps iz inside
      // the two tables.
      c.B0 = deg(84.0 - 3.0 * z);
      c.B1 = deg(84.0 - 3.0 * z + 1.5);
      c.N0 = 0.0;
      c.E0 = 0.0;
      c.W_crd = 1;
      const std::size_t iz = static_cast<std::size_t>(z - 1);
      if (c.mode == 6) {
        c.L0 = deg(kGkWestL0[iz]);
        set_datum("qornoq");
      } else {
        c.L0 = deg(kGkEastL0[iz]);
        // In the eastern series the datum depends on the zone; the western series uses qornoq
        // throughout.
        set_datum(z == 5 || z == 6 ? "scosd" : (z == 7 ? "ammlk" : "qornoq"));
      }
      c.mode = 1;
      break;
    }
    case 10:
      set_datum("eeref89");
      c.region = kEE;
      // Mode 2 is the form with two standard parallels, B1 and B2, as in read_parameters.
      c.mode = 2;
      c.B0 = unit_value("573103.19415sx");
      c.N0 = unit_value("6375km");
      c.L0 = unit_value("24dg");
      c.E0 = unit_value("500km");
      c.B1 = unit_value("5800nt");
      c.B2 = unit_value("5920nt");
      drop_sep = true;
      break;
    case 11:
    case 12:
      set_datum("eepv37");
      c.region = kEE;
      c.imit = 6;
      c.N0 = 0.0;
      c.L0 = unit_value("25dg");
      c.E0 = 0.0;
      if (c.mode == 11) {
        c.B0 = unit_value("5906nt");
        c.B1 = unit_value("5842nt");
        c.B2 = unit_value("5930nt");
      } else {
        c.B0 = unit_value("5806nt");
        c.B1 = unit_value("5742nt");
        c.B2 = unit_value("5830nt");
      }
      // Set only now, because the choice of the latitudes above depends on the old mode.
      c.mode = 2;
      drop_sep = true;
      break;
    case 13:
      set_datum("etrf89");
      c.mode = 2;
      c.B0 = unit_value("52dg");
      c.N0 = 2800000.0;
      c.L0 = unit_value("10dg");
      c.E0 = 4000000.0;
      c.B1 = unit_value("35dg");
      c.B2 = unit_value("65dg");
      drop_sep = true;
      break;
    case 14:
      // The name is in Latin-1, where byte F8 is the letter ø. The escape may stand directly
      // before the r, which is no hex digit. A UTF-8 spelling would hand set_dtm different bytes.
      set_datum("hj\xF8rsey");
      c.mode = 1;
      c.B0 = c.B1 = unit_value("65dg");
      c.N0 = 500000.0;
      c.L0 = unit_value("-18dg");
      c.E0 = 500000.0;
      c.W_crd = 1;
      drop_sep = true;
      break;
    case 15:
      set_datum("isn93");
      c.mode = 2;
      c.B0 = unit_value("65dg");
      c.N0 = 500000.0;
      c.L0 = unit_value("-19dg");
      c.E0 = 500000.0;
      c.B1 = unit_value("6415nt");
      c.B2 = unit_value("6545nt");
      drop_sep = true;
      break;
    default:
      no_label();
  }
}

void Parse::stereographic() {
  switch (c.mode) {
    case 1:
    case -1:
    case 3:
    case 4:
    case 5:
    case -5:
      break;
    case 2:
    case -2:
      // The usual polar stereographic constants of UPS. read_parameters applies the same values
      // when a mode 4 label turns out to be centred on a pole.
      c.N0 = c.E0 = 2000000.0;
      c.scale = 0.994;
      break;
    default:
      no_label();
  }
}

void Parse::equal_area() {
  if (c.mode < 1 || c.mode > 7) {
    no_label();
    return;
  }
  if (c.mode == 5) c.S_crd = 1;
  // Only mode 7 has tabled constants; the other modes keep zeros until parameters are read.
  if (c.mode == 7) {
    set_datum("etrf89");
    c.B0 = deg(52.0);
    c.N0 = 3210000.0;
    c.L0 = deg(10.0);
    c.E0 = 4321000.0;
    drop_sep = true;
  }
}

void Parse::system34() {
  if (c.mode == -3) {
    // Must come before datum_is_main, so that the datum is looked up under the new name as well.
    // From here on the label is an ordinary mode 3 label.
    std::snprintf(main, sizeof main, "s45b");
    c.mode = 3;
  }
  datum_is_main();
  c.region = kDK;
  c.imit = 1;
  c.W_crd = 1;
  switch (c.mode) {
    case 1:
      c.B0 = dms(56, 8);
      c.E0 = 265000.0;
      c.scale = 0.99995;
      break;
    case 2:
      c.B0 = dms(55, 20);
      c.E0 = 119000.0;
      c.scale = 0.999978;
      break;
    case 3:
      c.B0 = dms(55, 8);
      c.E0 = 50000.0;
      // L0 and N0 stay 0 for all three modes, and the scale of this one stays 1.0.
      break;
    default:
      break;
  }
}

void Parse::gs_conic() {
  datum_is_main();
  c.region = kDK;
  c.imit = 1;
  c.W_lng = 1;
  c.W_crd = 1;
  if (c.mode == 1) {
    c.B0 = deg(55.0);
    c.L0 = dms(2, 12);
    c.B1 = deg(56.0);
    c.N0 = 0.0;
    c.E0 = 0.0;
  } else if (c.mode == 3) {
    c.B0 = deg(55.0);
    // The minus sign covers the minutes too, so this is 2 degrees 21 minutes on the negative side,
    // not -1 degree 39 minutes.
    c.L0 = dms(-2, 21);
    c.B1 = deg(56.0);
    c.N0 = 5614.621;
    c.E0 = 18831.46;
  } else {
    no_label();
  }
  // Both variants end as mode 1 and can then be told apart only by their constants and name.
  c.mode = 1;
}

void Parse::fixed_constants() {
  // Runs before parse builds mlb, as the methods may rename the main part or change the separator.
  // The small systems are handled in place; a cstm without a case voids the label.
  switch (c.cstm) {
    case 1:
      cartesian();
      break;
    case 2:
      geographic();
      break;
    case 3:
      transverse_mercator();
      break;
    case 4:
      mercator();
      break;
    case 5:
      lambert();
      break;
    case 6:
      stereographic();
      break;
    case 7:
      equal_area();
      break;
    case 8:
      system34();
      break;
    case 9:
      gs_conic();
      break;
    case 10:
      datum_is_main();
      c.region = kDK;
      c.imit = 1;
      if (c.mode == 0) c.W_lng = c.W_crd = 1;
      break;
    case 11:
      if (c.mode == 2) c.p_seq = 1;
      if (c.mode == 3) c.W_crd = 1;
      break;
    case 12:
      datum_is_main();
      c.region = kSV;
      c.imit = 1;
      c.B0 = 0.0;
      c.N0 = 0.0;
      c.L0 = dms(13, 33, 29.8);
      c.E0 = 0.0;
      break;
    case 16:
      if (c.mode == 1) c.ncoord = 1;
      break;
    case 17:
      c.ncoord = 1;
      break;
    case 18:
      c.ncoord = 1;
      sep = '_';
      // The datum part of the label wins; igsn is the default.
      if (dname[0] == '\0') set_datum("igsn");
      break;
    default:
      no_label();
  }
}

// Reads the parameters of a parametrised label one after the other, from a text or a stream.
class Params {
 public:
  // A stream takes precedence: when it is given, the text and pos_ are not used, and the stream's
  // own position carries the reading forward.
  Params(const char* text, FILE* stream) : text_(text), stream_(stream) {}

  // An angle (default unit "sx") or a length (default "m"); false when no value of that kind
  // can be read.
  bool angle(double* v, int32_t* desc = nullptr) { return value(v, desc, "sx", 1, 2); }
  bool length(double* v, int32_t* desc = nullptr) { return value(v, desc, "m", 4, 4); }

  // A plain number (the scale factor).
  bool number(double* v) {
    if (stream_ != nullptr) return std::fscanf(stream_, "%lf", v) == 1;
    int n = 0;
    // %n does not count as a conversion, so 1 means the number was read. n includes leading
    // blanks, which moves pos_ to just behind the number; on failure pos_ stays where it was.
    if (std::sscanf(text_ + pos_, "%lf%n", v, &n) != 1) return false;
    pos_ += static_cast<std::size_t>(n);
    return true;
  }

  // The epoch of a time-dependent frame: packed date and day count, or -1 and -36525.
  void epoch(double* date, double* days) {
    // Starts below -1 so that a text with seven characters or fewer left, for which no date is
    // tried, ends in the no-date branch.
    double d = -2.0, jd = 0.0;
    int used = 0, term = 0;
    if (stream_ != nullptr) {
      d = fgetdt(&jd, &used, &term, stream_);
    } else if (std::strlen(text_ + pos_) > 7) {
      d = sgetdt(text_ + pos_, &jd, &used, &term);
      pos_ += static_cast<std::size_t>(used);
    }
    if (d <= -1.0) {
      *date = -1.0;
      *days = -36525.0;
    } else {
      *date = d;
      *days = jd;
    }
  }

 private:
  bool value(double* v, int32_t* desc, const char* unit, int gf_lo, int gf_hi) {
    // Starts zeroed: if the reader leaves it untouched, gf is 0 and fails both the angle and the
    // length range.
    tpd t{};
    int used = 0;
    *v = stream_ != nullptr ? fgetg(stream_, &t, &used, unit) : sgetg(text_ + pos_, &t, &used, unit);
    // A zero or negative count must not move the position backwards.
    if (stream_ == nullptr) pos_ += static_cast<std::size_t>(used > 0 ? used : 0);
    // Copies the raw bytes of the descriptor into the label's integer field, so tpd must not be
    // larger than an int32_t. This happens even when the unit is then refused.
    if (desc != nullptr) std::memcpy(desc, &t, sizeof t);
    return t.gf >= gf_lo && t.gf <= gf_hi;
  }

  const char* text_;
  FILE* stream_;
  std::size_t pos_ = 0;
};

// Reads in the fixed order of the label text: B0, N0, L0, E0, then what the projection needs. Each
// && stops at the first bad value, so the ones after it stay unread. print_parameters writes the
// same order and must change along with this.
bool read_parameters(crd_lab& c, Params& p) {
  const bool polar5 = c.cstm == 6 && (c.mode == 5 || c.mode == -5);
  bool ok = true;
  if (!polar5) {
    ok = p.angle(&c.B0, &c.B0_tpd) && p.length(&c.N0, &c.N0_tpd) && p.angle(&c.L0) &&
         p.length(&c.E0);
  }
  if (ok && c.cstm == 3) ok = p.number(&c.scale);
  if (ok && c.cstm == 5) {
    ok = p.angle(&c.B1, &c.B1_tpd);
    if (ok && (c.mode == 2 || c.mode == 3)) ok = p.angle(&c.B2, &c.B2_tpd);
  }
  if (ok && c.cstm == 6) {
    if (c.mode == 3) {
      ok = p.number(&c.scale);
    } else if (c.mode == 4) {
      ok = p.angle(&c.B1, &c.B1_tpd) && p.angle(&c.B2, &c.B2_tpd);
    } else if (polar5) {
      ok = p.angle(&c.B1, &c.B1_tpd) && p.number(&c.scale);
      if (ok && std::signbit(c.B1) != std::signbit(c.B0) && c.B1 != 0.0) ok = false;
    }
  }
  if (!ok) return false;
  // A stereographic label centred on a pole becomes one of the polar modes, positive for north.
  // Mode 3 with B0 = -90 degrees gives -1. Mode 4 gives -2, and its N0 and E0 just read are
  // replaced by the fixed polar values.
  if (c.cstm == 6 && (c.B0 == kHalfPi || c.B0 == -kHalfPi)) {
    const int16_t sign = c.B0 > 0 ? 1 : -1;
    if (c.mode == 3) {
      c.mode = sign;
    } else if (c.mode == 4) {
      c.mode = static_cast<int16_t>(2 * sign);
      c.N0 = c.E0 = 2000000.0;
      c.scale = 0.994;
    }
  }
  // Marks constants that came from the label's parameters; print_label prints the parameters only
  // for this value.
  c.compl_ = 2;
  return true;
}

// Datum and ellipsoid of the working datum name; false when neither names anything.
bool set_datum_and_ellipsoid(crd_lab& c, const char* dname) {
  // set_dtm and set_grs get a writable buffer, never the caller's text.
  char name[128];
  char p_name[128] = {};
  char e_name[128] = {};
  int16_t p_dtm = 0;
  std::snprintf(name, sizeof name, "%s", dname);
  // Only a name is looked up: texts that the definition readers take as listing or
  // user-ellipsoid commands are no datum names. A single letter is no datum name (set_dtm
  // finds none) but may name an ellipsoid, as for height labels.
  const bool is_name = latin1::is_alpha(static_cast<unsigned char>(name[0]));
  int16_t dtm = is_name ? set_dtm(0, name, &p_dtm, p_name, e_name, &c.dtm_shift) : 0;
  grs g{};
  // Stays negative when no lookup is made, which makes the function return false.
  int ell = -2;
  if (dtm < 1) {
    std::memset(&c.dtm_shift, 0, sizeof c.dtm_shift);
    // Without a datum the name may still be that of an ellipsoid, and the label is then valid with
    // datum -2.
    c.datum = -2;
    p_dtm = 0;
    // Restores the name, since the buffer has been through set_dtm.
    std::snprintf(name, sizeof name, "%s", dname);
    if (is_name) ell = set_grs(-1, name, &g, nullptr);
  } else {
    c.datum = dtm;
    // Only fills in a value where fixed_constants left 0, so a system's own imit is kept.
    if (c.imit == 0 && std::string_view(dname) == "ed50") c.imit = 3;
    if (c.imit == 0 && std::string_view(dname) == "nad83g") c.imit = 4;
    if (latin1::is_alpha(static_cast<unsigned char>(e_name[0]))) ell = set_grs(-1, e_name, &g, nullptr);
  }
  if (ell < 0) return false;
  // The ellipsoid and its axis and flattening must be in the record before set_trc derives the
  // projection constants from it.
  c.ellipsoid = static_cast<int16_t>(ell);
  c.a = g.a;
  c.f = g.f;
  c.par_dtm = p_dtm;
  return set_trc(&c) >= 0;
}

// Fills the record in a fixed order: defaults, tabled constants, mlb, parameters, datum with the
// derived constants, epoch, check sum. Most failures only set lab_type to 0 and let the rest run.
int parse(const lab_def& def, crd_lab& c, const char* text, FILE* stream) {
  std::memset(&c, 0, sizeof c);
  c.lab_type = CRD_LAB;
  c.version = 4;
  c.compl_ = def.npar == 0 ? 1 : 0;
  c.cstm = def.cstm;
  c.mode = def.mode;
  c.region = def.region;
  const int sepch = def.sepch;
  c.ncoord = (sepch == 'E' || sepch == 'H' || sepch == 'N') ? 3 : 2;
  c.scale = 1.0;
  c.imit = 0;
  c.date = -1.0;
  c.date_jd = -36525.0;

  const char* main = def.name != nullptr ? def.name : "";
  const char* dpart = def.dtm != nullptr ? def.dtm : "";
  // Checked before the copies below, so neither name can be cut short by snprintf.
  if (std::strlen(main) >= MLBLNG || std::strlen(dpart) >= MLBLNG) {
    c.lab_type = 0;
    return 0;
  }
  Parse p{c, def};
  std::snprintf(p.main, sizeof p.main, "%s", main);
  std::snprintf(p.dname, sizeof p.dname, "%s", dpart);
  p.sep = sepch;
  p.fixed_constants();

  // mlb: main part, separator, datum part; a text that does not fit is no label.
  const bool pd = def.pd != 0;
  // '_' is left out when def.pd is set, because the datum part is not written then; other
  // separators stay.
  const bool put_sep = p.sep != 0 && !p.drop_sep && !(pd && p.sep == '_');
  const std::size_t mlen = std::strlen(p.main);
  // For main "utm32", separator '_' and datum part "ed50" this is 5 + 1 + 4 = 10. It must stay
  // below MLBLNG to leave room for the final zero byte.
  const std::size_t need = mlen + (put_sep ? 1 : 0) + (pd ? 0 : std::strlen(dpart));
  if (need >= MLBLNG) {
    std::printf("\n*** conv_crd: mini-label too long: %s", main);
    c.lab_type = 0;
    return 0;
  }
  std::memcpy(c.mlb, p.main, mlen);
  std::size_t k = mlen;
  if (put_sep) c.mlb[k++] = static_cast<char>(p.sep);
  if (!pd) {
    std::memcpy(c.mlb + k, dpart, std::strlen(dpart));
    k += std::strlen(dpart);
  }
  c.mlb[k] = '\0';
  // Index of the separator, 5 for "utm32_ed50". When no separator was written it points at the
  // datum part or at the closing zero byte.
  c.sepix = static_cast<int16_t>(mlen);

  // Lives until the epoch is read, which continues where the parameters stopped.
  Params params(text != nullptr ? text : "", stream);
  if (def.npar > 0) {
    // A text of four characters or fewer is taken as having no parameters. With a stream this
    // cannot be known beforehand, so read_parameters decides.
    if (stream == nullptr && (text == nullptr || std::strlen(text) <= 4)) {
      c.lab_type = 0;
      return 0;
    }
    if (!read_parameters(c, params)) c.lab_type = 0;
  }

  // Labels of cstm 11 get no datum, ellipsoid or derived constants.
  if (c.cstm != 11) {
    // Changes the lookup only; mlb is already built and keeps the spelling of the label.
    if (c.region == kEE && std::string_view(p.dname) == "euref89") p.set_datum("eeref89");
    if (std::string_view(p.dname) == "gr96") c.region = kGR;
    if (!set_datum_and_ellipsoid(c, p.dname)) c.lab_type = 0;
    // The same datum range makes print_label write a date, so the two tests belong together.
    if (c.datum >= 6 && c.datum <= 8) params.epoch(&c.date, &c.date_jd);
  }

  // Comes last, because a field changed after it would no longer agree with the sum.
  if (p.sep != 'H') c.ch_sum = labchsum(reinterpret_cast<geo_lab*>(&c), &c.ch_sum);
  return c.lab_type;
}

}  // namespace
}  // namespace gk::crd

// The meaning of extra depends on source: a FILE pointer for the three output words and for
// "input", otherwise the parameter text. A null source counts as empty and so selects the text.
extern "C" GK_API int conv_crd(const char* source, const lab_def* def, geo_lab* lab, const void* extra) {
  try {
    if (lab == nullptr) return 0;
    const std::string_view src = source != nullptr ? source : "";
    if (src == "output" || src == "OUTPUT" || src == "SURVEY")
      return gk::crd::print_label(source, lab->u_c_lab, static_cast<FILE*>(const_cast<void*>(extra)));
    if (def == nullptr || def->lab_type != CRD_LAB) {
      std::printf("\nconv_crd called with wrong lab_type %d", def != nullptr ? def->lab_type : 0);
      lab->u_hdr.lab_type = 0;
      return 0;
    }
    // The whole union is cleared so that no bytes of an earlier label stay behind.
    crd_lab& c = lab->u_c_lab;
    std::memset(lab, 0, sizeof *lab);
    if (src == "input")
      return gk::crd::parse(*def, c, nullptr, static_cast<FILE*>(const_cast<void*>(extra)));
    return gk::crd::parse(*def, c, static_cast<const char*>(extra), nullptr);
  } catch (...) {
    // No exception may leave a C function, so a failure is reported as a void label and the return
    // value 0.
    if (lab != nullptr) lab->u_hdr.lab_type = 0;
    return 0;
  }
}
