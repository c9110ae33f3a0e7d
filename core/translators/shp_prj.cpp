// Projection (.prj) files of shapefiles: the ESRI well-known text of a label (fputshpprj) and
// the label of such a text (fgetshpprj).
//
// The code holds no names: def_shp.txt maps labels, datums, ellipsoids and height datums to WKT
// names and back. A .prj is outside input, so the text is bounded (kWktMax) and every name and
// value taken from it is looked for inside that text only.
//
// The compound form written is the one ESRI software writes and GDAL reads: the horizontal
// element followed by a VERTCS element (a COMPDCS keyword or a VERT_DATUM holding a UNIT is
// refused by GDAL). The reader takes that form, the COMPD_CS form and the COMPDCS form.
#include "translators/shp_prj.hpp"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "geokern.h"
#include "labels/latin1.hpp"
#include "labels/textio.hpp"
#include "tables/tabdir.hpp"

namespace gk::prj {

namespace {

// Labels hold their angles in radians, the WKT written here gives them in degrees.
constexpr double kRadToDeg = 180.0 / 3.141592653589793;

bool ieq(unsigned char a, unsigned char b) { return latin1::to_lower(a) == latin1::to_lower(b); }

// Position of needle in hay, compared without regard to case, or npos.
std::size_t ifind(std::string_view hay, std::string_view needle, std::size_t from = 0) {
  // An empty needle counts as not found, so an empty name in the table never matches every text.
  // Testing the sizes here also means the loop never compares past the end of hay.
  if (needle.empty() || needle.size() > hay.size()) return std::string_view::npos;
  for (std::size_t i = from; i + needle.size() <= hay.size(); ++i) {
    std::size_t k = 0;
    while (k < needle.size() &&
           ieq(static_cast<unsigned char>(hay[i + k]), static_cast<unsigned char>(needle[k])))
      ++k;
    if (k == needle.size()) return i;
  }
  return std::string_view::npos;
}

// Cuts a table line into items at double blanks, so a single blank stays part of its item. Wider
// gaps made of several double blanks yield empty pieces, which are dropped: "a    b" gives "a" and
// "b". No item is ever empty, and load_def_shp relies on that when it looks at it[0][0].
std::vector<std::string> split_items(const char* line) {
  std::string_view s(line);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == '\f')) s.remove_suffix(1);
  std::vector<std::string> items;
  while (!s.empty()) {
    const std::size_t cut = s.find("  ");
    if (cut != 0) items.emplace_back(s.substr(0, cut));
    if (cut == std::string_view::npos) break;
    s.remove_prefix(cut + 2);
  }
  return items;
}

// End (one past the closing bracket) of the element that begins at pos, brackets inside quotes
// not counted; npos when it does not close.
std::size_t element_end(std::string_view t, std::size_t pos) {
  int depth = 0;
  bool quoted = false;
  for (std::size_t i = pos; i < t.size(); ++i) {
    const char c = t[i];
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '[') ++depth;
    // The outermost bracket brings depth back to 0. For A["x",B[1]] depth runs 1, 2, 1, 0 and the
    // position after the last bracket is returned.
    if (c == ']' && --depth == 0) return i + 1;
  }
  return std::string_view::npos;
}

// The first quoted text at or after pos (before end).
std::string_view quoted_after(std::string_view t, std::size_t pos, std::size_t end) {
  const std::size_t q1 = t.find('"', pos);
  // Both quotes have to lie before end, otherwise the name of a following element would be taken
  // for this one's. The result is a view into t and lives no longer than the text behind it.
  if (q1 == std::string_view::npos || q1 >= end) return {};
  const std::size_t q2 = t.find('"', q1 + 1);
  if (q2 == std::string_view::npos || q2 > end) return {};
  return t.substr(q1 + 1, q2 - q1 - 1);
}

}  // namespace

// Writes x with as few decimals as keep its value, at least one and at most ten: 500000 gives
// "500000.0" and 0.9996 gives "0.9996".
std::string number(double x) {
  if (x == 0.0) x = 0.0;  // no "-0.0"
  int dec = 1;
  double scaled = x * 10.0;
  // The tolerance is relative, so the rounding noise of a conversion from radians or of 1/f does
  // not draw out extra digits. For 0.9996 the scaled values are 9.996, 99.96, 999.6 and 9996, and
  // the loop ends with dec at 4.
  while (dec < 10 && std::fabs(scaled - std::nearbyint(scaled)) > 1e-12 * std::fabs(scaled)) {
    ++dec;
    scaled *= 10.0;
  }
  // Wide enough for the largest double, which has 309 digits before the point, with ten decimals
  // and a sign.
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.*f", dec, x);
  return buf;
}

// Reads one bracketed element, and a VERTCS element if one follows after a comma, into a
// normalised text: no white space or underscores, no commas inside quotes, square brackets for
// round ones. Later searches depend on this form, for instance "Central_Meridian" is looked up as
// "CentralMeridian". Returns false when the first element is empty, too long or never closes.
bool read_wkt(std::FILE* stream, std::string& text, bool& two) {
  text.clear();
  two = false;
  if (stream == nullptr) return false;
  // One element into text; true when it closed.
  auto element = [&](std::size_t limit) {
    int depth = 0;
    bool quoted = false, opened = false;
    for (int c; (c = std::getc(stream)) != EOF;) {
      if (c == '"') quoted = !quoted;
      // Dropped inside quotes as well, so names from the table must be compared without their
      // underscores.
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == '_')
        continue;
      // With these gone, a comma in the text always separates items, and get_prj can find the end
      // of a compound's name by the next comma.
      if (quoted && c == ',') continue;
      if (!quoted && c == '(') c = '[';
      if (!quoted && c == ')') c = ']';
      if (c == '\0') return false;
      // The limit applies to the whole of text, so a second element shares the room with the
      // first.
      if (text.size() >= limit) return false;
      text.push_back(static_cast<char>(c));
      if (quoted) continue;
      if (c == '[') {
        ++depth;
        opened = true;
      } else if (c == ']') {
        if (--depth < 0) return false;
        if (depth == 0 && opened) return true;
      }
    }
    return false;
  };
  if (!element(kWktMax) || text.empty() || text[0] == '[') return false;
  // A vertical element after a comma: ESRI's way of writing a compound system.
  int c;
  do {
    c = std::getc(stream);
  } while (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v');
  if (c != ',') return true;
  const std::size_t first = text.size();
  text.push_back(',');
  // A failed second element does not spoil the first: the text is cut back to it and read as a
  // plain system, with two left false.
  if (element(kWktMax) && text.compare(first + 1, 7, "VERTCS[") == 0) {
    two = true;
  } else {
    text.resize(first);
  }
  return true;
}

const Section* DefShp::find(std::string_view name) const {
  for (const Section& s : sections)
    if (s.name == name) return &s;
  return nullptr;
}

// The section after s in file order. s must be null or point into sections; null is passed on, so
// calls can be nested without a test at each step and a missing section shows up at the end of the
// chain.
const Section* DefShp::next(const Section* s) const {
  if (s == nullptr) return nullptr;
  const std::size_t i = static_cast<std::size_t>(s - sections.data()) + 1;
  return i < sections.size() ? &sections[i] : nullptr;
}

std::string def_shp_path() { return std::string(gettabdir()) + "def_shp.txt"; }

// Fills def with the sections of the table file, in file order, since callers address them by
// position as well as by name. Returns 0, -2 when the file cannot be opened or used, or -3 when it
// does not have the expected form; def is empty after any failure.
int load_def_shp(const std::string& path, DefShp& def) {
  def.sections.clear();
  if (!tables::usable_file(path)) return -2;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return -2;
  char line[GK_LINE_LNG];
  bool stopped = false;
  int result = 0;
  for (;;) {
    int items = 0;
    const int n = text::fgetln_n(line, sizeof line, &items, f);
    // A negative count stands for the end of the file as well as for an overlong line, and the
    // stream's state tells the two apart.
    if (n < 0 && (std::feof(f) || std::ferror(f))) break;
    if (n < 0) continue;  // a line too long for the buffer: no entry of ours
    std::vector<std::string> it = split_items(line);
    if (it.empty()) continue;
    if (it[0][0] == '#') {
      // The first header has to be #def_shp, which keeps some other table from being taken for
      // this one.
      if (def.sections.empty() && it[0] != "#def_shp") {
        result = -3;
        break;
      }
      def.sections.push_back(Section{it[0].substr(1), {}});
      stopped = false;
      continue;
    }
    if (def.sections.empty()) {
      result = -3;
      break;
    }
    // After "stop" the rest of a section is skipped up to the next header, which clears the flag.
    if (stopped) continue;
    if (it[0] == "stop") {
      stopped = true;
      continue;
    }
    def.sections.back().lines.push_back(std::move(it));
  }
  std::fclose(f);
  if (result == 0 && def.sections.empty()) result = -3;
  if (result != 0) def.sections.clear();
  return result;
}

namespace {

// First line of s whose first item is key; null when none.
const std::vector<std::string>* line_for(const Section* s, std::string_view key, std::size_t items) {
  // A null section is accepted, so the result of a chain of next calls can be passed straight in.
  // Lines with fewer than the wanted number of items are passed over, which lets callers index
  // that many items unchecked.
  if (s == nullptr) return nullptr;
  for (const auto& l : s->lines)
    if (l.size() >= items && l[0] == key) return &l;
  return nullptr;
}

// The packed field is copied into a tpd bytewise, as reading it through a cast pointer would break
// the aliasing rules.
bool is_rad(int32_t packed) {
  tpd d;
  std::memcpy(&d, &packed, sizeof d);
  return d.gf == 2 && d.tf == 3;
}

// Brackets outside quotes must pair up and never close before they open, and the last quote must
// be closed. An empty text passes, which put_prj needs when one of its two parts is absent.
bool balanced(const std::string& t) {
  int depth = 0;
  bool quoted = false;
  for (char c : t) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '[') ++depth;
    if (c == ']' && --depth < 0) return false;
  }
  return depth == 0 && !quoted;
}

// Builds the whole text in memory and writes it in one go at the end, so that a label that cannot
// be expressed leaves nothing in the stream. Returns 0, the codes of load_def_shp, -4 when the
// label has no counterpart in the table, -5 for a missing or unsuitable label, and -6 when the
// stream is missing or the text cannot be written.
int put_prj(FILE* stream, const geo_lab* lab) {
  if (lab == nullptr) return -5;
  const int type = lab->u_hdr.lab_type;
  if (type != CRD_LAB && type != HGT_LAB) return -5;
  if (stream == nullptr) return -6;
  DefShp def;
  if (const int r = load_def_shp(def_shp_path(), def); r != 0) return r;

  // One byte more than the field, so the copy is terminated even when the label fills it
  // completely.
  char mlb[MLBLNG + 1] = {};
  std::memcpy(mlb, lab->u_hdr.mlb, MLBLNG);
  // 1 is a horizontal system alone, 2 a height system alone, 3 both together.
  int mode = 2;
  std::string height_text;
  std::string horizontal;
  if (type == CRD_LAB) {
    const crd_lab& c = lab->u_c_lab;
    mode = c.h_ix >= 1 ? 3 : 1;
    int16_t region = 0, sepch = 0;
    char main[MLBLNG], dpart[MLBLNG];
    const char* h_mlb = nullptr;
    if (get_mlb(mlb, &region, main, &sepch, dpart, &h_mlb) == 0) return -4;
    if (mode == 3) {
      if (h_mlb == nullptr) return -4;
      height_text = h_mlb;
    }
    const Section* vok = def.find("vok_prj");
    if (vok == nullptr) return -4;
    const std::vector<std::string>* pl = nullptr;
    for (const auto& l : vok->lines) {
      if (l.size() < 5) continue;
      const long n = std::strtol(l[1].c_str(), nullptr, 10);
      // The second item says how many leading characters of the label must agree. Keeping it below
      // MLBLNG keeps it within main; a zero would match every label.
      if (n <= 0 || n >= MLBLNG) continue;
      // The first matching line wins, so in the table a longer key must stand before a shorter one
      // that begins it.
      if (std::strncmp(main, l[0].c_str(), static_cast<std::size_t>(n)) == 0 &&
          std::strlen(main) >= static_cast<std::size_t>(n)) {
        pl = &l;
        break;
      }
    }
    if (pl == nullptr) return -4;
    const std::size_t n = static_cast<std::size_t>(std::strtol((*pl)[1].c_str(), nullptr, 10));
    std::string projcs = (*pl)[2];
    const std::string& projection = (*pl)[3];
    int kind = static_cast<int>(std::strtol((*pl)[4].c_str(), nullptr, 10));
    // Kind -1 marks systems whose zone is part of the label text: the two characters after the key
    // are carried into the name. With a key of three characters, "utm32" adds "32" and then "N" or
    // "S". From here on it is treated as kind 5, which writes a scale factor.
    if (kind == -1) {
      kind = 5;
      projcs.append(main + n, std::min<std::size_t>(2, std::strlen(main + n)));
      // utm**s is southern by its false northing; S_crd marks systems counted southwards.
      projcs += (c.S_crd != 0 || c.N0 == 10000000.0) ? "S" : "N";
    }
    char dname[MLBLNG] = {}, ename[MLBLNG] = {}, pname[MLBLNG] = {}, gname[MLBLNG] = {};
    int16_t parent = 0;
    dtm_shift shift{};
    // The datum's name, not its number, is the key into the table, and the ellipsoid's likewise
    // below.
    if (c.datum < 1 || set_dtm(c.datum, dname, &parent, pname, gname, &shift) < 1) return -4;
    grs g{};
    if (set_grs(c.ellipsoid, ename, &g, nullptr) < 0) return -4;
    // The datum, ellipsoid and height datum sections are found by their order after vok_prj, so
    // sections must not be inserted between them or rearranged.
    const Section* ds = def.next(vok);
    const auto* dl = line_for(ds, dname, 3);
    if (dl == nullptr) return -4;
    const auto* el = line_for(def.next(ds), ename, 2);
    if (el == nullptr) return -4;
    projcs = (*dl)[1] + "_" + projcs;

    const bool geographic = c.cstm == 2;
    if (!geographic) horizontal += "PROJCS[\"" + projcs + "\",";
    // The spheroid takes the inverse flattening. A sphere has f equal to 0 and is written with
    // 0.0, which avoids the division by zero.
    horizontal += "GEOGCS[\"" + (*dl)[1] + "\",DATUM[\"" + (*dl)[2] + "\",SPHEROID[\"" + (*el)[1] +
                  "\"," + number(c.a) + "," + number(c.f == 0.0 ? 0.0 : 1.0 / c.f) + "]]" +
                  ",PRIMEM[\"Greenwich\",0.0]";
    if (geographic) horizontal += ",AXIS[\"lat\",NORTH],AXIS[\"lon\",EAST]";
    // The second bracket closes GEOGCS, which for a projected system stays nested in the open
    // PROJCS.
    horizontal += geographic && is_rad(c.B0_tpd) ? ",UNIT[\"Radian\",1.0]]"
                                                 : ",UNIT[\"Degree\",0.0174532925199432955]]";
    if (!geographic) {
      horizontal += ",PROJECTION[\"" + projection + "\"]";
      horizontal += ",PARAMETER[\"central_meridian\"," + number(c.L0 * kRadToDeg) + "]";
      horizontal += ",PARAMETER[\"latitude_of_origin\"," + number(c.B0 * kRadToDeg) + "]";
      horizontal += ",PARAMETER[\"false_easting\"," + number(c.E0) + "]";
      horizontal += ",PARAMETER[\"false_northing\"," + number(c.N0) + "]";
      // Kind 5 carries a scale factor and kind 6 two standard parallels; get_prj counts the same
      // parameters when it decides whether a text was complete.
      if (kind == 5) horizontal += ",PARAMETER[\"scale_factor\"," + number(c.scale) + "]";
      if (kind == 6) {
        horizontal += ",PARAMETER[\"Standard_Parallel_1\"," + number(c.B1 * kRadToDeg) + "]";
        horizontal += ",PARAMETER[\"Standard_Parallel_2\"," + number(c.B2 * kRadToDeg) + "]";
      }
      horizontal += ",UNIT[\"m\",1.0]]";
    }
  } else {
    // A height label is itself the text to take apart, whereas a compound label supplies its
    // height part through h_mlb.
    height_text = mlb;
  }

  std::string vertical;
  if (mode != 1) {
    int16_t region = 0, sepch = 0;
    char main[MLBLNG], dpart[MLBLNG];
    const char* h_mlb = nullptr;
    // The height text must have "h" as its main part; its datum part then is the key of the height
    // datum line.
    if (get_mlb(height_text.c_str(), &region, main, &sepch, dpart, &h_mlb) == 0 ||
        std::strcmp(main, "h") != 0)
      return -4;
    if (std::strcmp(dpart, "msl") == 0) {
      if (mode == 2) return 0;  // mean sea level has no vertical element of its own
      // A compound system over mean sea level is written as its horizontal part alone.
      mode = 1;
    } else {
      const Section* hs = def.next(def.next(def.next(def.find("vok_prj"))));
      const auto* hl = line_for(hs, dpart, 3);
      if (hl == nullptr) return -4;
      vertical = "VERTCS[\"" + (*hl)[1] + "\",VDATUM[\"" + (*hl)[2] +
                 "\"],PARAMETER[\"Vertical_Shift\",0.0],PARAMETER[\"Direction\",1.0]," +
                 "UNIT[\"Meter\",1.0]]";
    }
  }

  std::string text = horizontal;
  if (mode == 3) text += ",";
  if (mode != 1) text += vertical;
  // Names from the table go into the text as they stand, so a stray quote or bracket in one of
  // them is caught here, before anything is written.
  if (!balanced(horizontal) || !balanced(vertical)) return -6;
  if (std::fputs(text.c_str(), stream) < 0 || std::ferror(stream)) return -6;
  return 0;
}

// Reading state of one .prj text.
struct Reader {
  // The reader keeps views and a reference: the text and the table must outlive it, and the text
  // must not change while it is in use.
  Reader(std::string_view t, const DefShp& d) : text(t), def(d) {}
  std::string_view text;
  const DefShp& def;
  char sep = '_';
  std::string suffix = "_h_msl";
  std::string name;       // label text built
  std::string params;     // parameter text for conv_lab
  std::string_view horiz; // name of the horizontal element
  std::string_view datum; // name of its DATUM element
  int kind = 0;
  int datum_flag = 0;
  int found = 0;          // projection values found
  bool geographic = false, radians = false, projection_known = false;

  // Value of the parameter called key inside [from, to): its text up to the next ']'.
  bool value(std::size_t from, std::size_t to, std::string_view key, double* v) const {
    std::string pattern = "\"";
    pattern.append(key);
    pattern += "\",";
    // The search stays inside one element, so that a parameter of a neighbouring element is not
    // picked up. Keys are given without underscores, as read_wkt has removed them from the text.
    const std::string_view el = text.substr(from, to - from);
    const std::size_t at = ifind(el, pattern);
    if (at == std::string_view::npos) return false;
    const std::size_t start = at + pattern.size();
    const std::size_t stop = el.find(']', start);
    if (stop == std::string_view::npos || stop - start == 0 || stop - start > 40) return false;
    const std::string num(el.substr(start, stop - start));
    char* end = nullptr;
    const double x = std::strtod(num.c_str(), &end);
    // The number must fill the whole field, so "9.0x" is refused, and so is a value that overflows
    // to infinity. On any refusal *v keeps the caller's default.
    if (end != num.c_str() + num.size() || !std::isfinite(x)) return false;
    *v = x;
    return true;
  }

  // The height datum of a vertical element: the writing section's line whose VERTCS or VDATUM
  // name it carries (the names compared without underscores and case), else DVR90 when its
  // name says so, else mean sea level.
  void vertical(std::size_t pos, std::size_t end) {
    const std::string_view v = quoted_after(text, pos, end);
    std::string_view vd;
    // This also finds VDATUM[, which ends in the same characters.
    const std::size_t d = text.find("DATUM[", pos);
    if (d != std::string_view::npos && d < end) vd = quoted_after(text, d, end);
    auto same = [](std::string_view a, const std::string& b) {
      std::string bare;
      for (char c : b)
        if (c != '_') bare.push_back(c);
      // Equal length and a match at position 0 together make a comparison for equality without
      // regard to case.
      return !a.empty() && a.size() == bare.size() && ifind(a, bare) == 0;
    };
    const Section* hs = def.next(def.next(def.next(def.find("vok_prj"))));
    if (hs != nullptr) {
      for (const auto& l : hs->lines) {
        if (l.size() >= 3 && (same(v, l[1]) || same(vd, l[2]))) {
          suffix = "_h_" + l[0];
          return;
        }
      }
    }
    if (ifind(v, "dvr90") != std::string_view::npos) suffix = "_h_dvr90";
  }

  void projected(std::size_t pos, std::size_t end) {
    horiz = quoted_after(text, pos, end);
    const std::size_t d = text.find("DATUM[", pos);
    if (d != std::string_view::npos && d < end) datum = quoted_after(text, d, end);
    // The reading table for projections is taken by position, the third section. Its items are the
    // name to look for, the kind, the datum flag and the label text; lines beginning with '<' are
    // skipped.
    const Section* ps = def.sections.size() > 2 ? &def.sections[2] : nullptr;
    if (ps == nullptr) return;
    std::string_view projection;
    const std::size_t p = text.find("PROJECTION[", pos);
    if (p != std::string_view::npos && p < end) projection = quoted_after(text, p, end);
    // The system's own name decides; a generic line may match the projection's name.
    auto search = [&](std::string_view where, std::size_t* at) -> const std::vector<std::string>* {
      for (const auto& l : ps->lines) {
        // The first line found anywhere in the name wins, so a more specific name has to stand
        // before one it contains.
        if (l.size() < 4 || l[0].empty() || l[0][0] == '<') continue;
        if ((*at = ifind(where, l[0])) != std::string_view::npos) return &l;
      }
      return nullptr;
    };
    std::size_t at = std::string_view::npos, unused = 0;
    const std::vector<std::string>* line = search(horiz, &at);
    if (line == nullptr) line = search(projection, &unused);
    if (line == nullptr) return;
    projection_known = true;
    kind = static_cast<int>(std::strtol((*line)[1].c_str(), nullptr, 10));
    datum_flag = static_cast<int>(std::strtol((*line)[2].c_str(), nullptr, 10));
    const std::string& label = (*line)[3];
    if (kind == -1) {
      int zone = 0, digits = 0;
      // The zone follows directly on the matched name. With "utm" as label text, a name that goes
      // on with "33S" gives zone 33 and the southern mark, hence "utm33s" and the separator.
      std::size_t i = at == std::string_view::npos ? horiz.size() : at + (*line)[0].size();
      while (i < horiz.size() && digits < 2 && latin1::is_digit(static_cast<unsigned char>(horiz[i]))) {
        zone = zone * 10 + (horiz[i++] - '0');
        ++digits;
      }
      const bool south = i < horiz.size() && (horiz[i] == 'S' || horiz[i] == 's');
      char buf[MLBLNG + 8];
      std::snprintf(buf, sizeof buf, "%.8s%02d%s%c", label.c_str(), zone, south ? "s" : "", sep);
      name = buf;
      return;
    }
    name = label + sep;
    // Kind 0 is complete with its label text and needs no parameters.
    if (kind == 0) return;
    double lat = 0.0, fn = 0.0, cm = 0.0, fe = 0.0, k = 1.0, sp1 = 0.0, sp2 = 0.0;
    const bool has_lat = value(pos, end, "LatitudeOfOrigin", &lat);
    const bool has_fn = value(pos, end, "FalseNorthing", &fn);
    const bool has_cm = value(pos, end, "CentralMeridian", &cm);
    const bool has_fe = value(pos, end, "FalseEasting", &fe);
    const bool has_k = kind == 5 && value(pos, end, "ScaleFactor", &k);
    // Counts the values really present; get_prj compares the sum with what the kind requires.
    found = has_lat + has_fn + has_cm + has_fe + has_k;
    auto num = [](double x) {
      char b[64];
      std::snprintf(b, sizeof b, "%.10f", x);
      std::string s(b);
      while (s.size() > 2 && s.back() == '0' && s[s.size() - 2] != '.') s.pop_back();
      return s;
    };
    // The order is latitude of origin, false northing, central meridian, false easting, then what
    // the kind adds. Missing values are filled with zeros, so a label can still be built and the
    // gap reported by the return code.
    params = (has_lat ? num(lat) + "dg" : "0dg") + "  " + (has_fn ? num(fn) + "m" : "0km") +
             "  " + (has_cm ? num(cm) + "dg" : "0dg") + "  " + (has_fe ? num(fe) + "m" : "0km") +
             "  ";
    if (kind == 5) params += (has_k ? num(k) : "1.0") + "  ";
    if (kind == 6) {
      const bool h1 = value(pos, end, "StandardParallel1", &sp1);
      const bool h2 = value(pos, end, "StandardParallel2", &sp2);
      found += h1 + h2;
      // A missing standard parallel is replaced by the latitude of origin.
      params += num(h1 ? sp1 : lat) + "dg  " + num(h2 ? sp2 : lat) + "dg  ";
    }
    // A transverse Mercator with the constants of UTM, on a UTM central meridian, is UTM.
    const double zone = (cm + 183.0) / 6.0;
    // The comparisons are exact on purpose of the form: a central meridian of 9 gives (9 + 183) /
    // 6 = 32, while 10 gives a fraction and stays a general transverse Mercator. 183 gives 61,
    // which wraps to zone 1 below.
    if (label == "itm" && has_lat && lat == 0.0 && has_fn && fn == 0.0 && has_fe && fe == 500000.0 &&
        has_k && k == 0.9996 && has_cm && zone == std::floor(zone) && zone >= 1.0 && zone <= 61.0) {
      int z = static_cast<int>(zone);
      if (z > 60) z -= 60;
      char buf[MLBLNG];
      std::snprintf(buf, sizeof buf, "utm%02d%c", z, sep);
      name = buf;
      // The zone label already fixes these constants. Setting kind to -1 also lifts the demand for
      // a full set of parameters in get_prj.
      params.clear();
      kind = -1;
    }
  }
};

// Turns the text into a label name plus parameters and has conv_lab build the label. Returns 0, -1
// for an unreadable text, the codes of load_def_shp, 1 when the elements are not the expected
// ones, 2 for an unknown datum, 3 when parameters were missing and defaults stand in the label,
// and 4 when no label can be made. Except with 0 and 3 the label is left zeroed.
int get_prj(FILE* stream, geo_lab* lab) {
  if (lab == nullptr) return -1;
  std::memset(lab, 0, sizeof *lab);
  std::string wkt;
  bool two = false;
  if (!read_wkt(stream, wkt, two)) return -1;
  DefShp def;
  if (const int r = load_def_shp(def_shp_path(), def); r != 0) return r;
  if (def.sections.size() < 2) return 1;
  const Section& keywords = def.sections[1];

  Reader rd(wkt, def);
  std::size_t pos = 0;
  // The number of elements still to be read: one, or two for a compound system.
  int pending = 1;
  if (two) {  // PROJCS[...],VERTCS[...]: a compound system without a wrapper
    pending = 2;
    // The separator 'H' marks a compound label, and further down it decides whether the height
    // suffix is appended.
    rd.sep = 'H';
  }
  std::size_t role = 0;
  // The keyword lines have fixed roles: 0 the compound wrapper, 1 and 2 geographic, 3 projected, 4
  // vertical. As role only moves forward, the horizontal element has to come before the vertical
  // one.
  for (; role < keywords.lines.size() && pending > 0; ++role) {
    if (role >= 5) return 1;  // the end mark: no element we know
    const std::string& kw = keywords.lines[role][0];
    if (pos >= wkt.size() || wkt.compare(pos, kw.size(), kw) != 0) continue;
    const std::size_t end = element_end(wkt, pos);
    if (end == std::string::npos) return -1;
    if (role == 0) {
      // The wrapper is no system itself. It raises the count to two, and reading goes on inside
      // it, behind its name.
      ++pending;
      rd.sep = 'H';
      // Commas inside quotes are gone: the first one follows the compound's name.
      pos = wkt.find(',', pos);
      if (pos == std::string::npos) return 1;
      ++pos;
      continue;
    }
    if (role == 1 || role == 2) {
      rd.geographic = true;
      rd.name = std::string("geo") + rd.sep;
      rd.horiz = quoted_after(wkt, pos, end);
      const std::size_t d = wkt.find("DATUM[", pos);
      if (d != std::string::npos && d < end) rd.datum = quoted_after(wkt, d, end);
      // Searching backwards from the end finds the element's last unit, and the test against pos
      // rejects one that belongs to earlier text.
      const std::size_t u = wkt.rfind("UNIT[\"", end);
      if (u != std::string::npos && u > pos) {
        const std::string_view unit = quoted_after(wkt, u, end);
        rd.radians = ifind(unit, "radian") == 0;
      }
    } else if (role == 3) {
      rd.projected(pos, end);
      if (!rd.projection_known) return 4;
    } else if (role == 4) {
      rd.vertical(pos, end);
    }
    --pending;
    pos = end < wkt.size() && wkt[end] == ',' ? end + 1 : end;
  }
  if (pending > 0) return 1;
  if (rd.name.empty()) return 4;  // a vertical element alone

  // A projection line with a nonzero datum flag skips this search, and its label text is used
  // without a datum part added.
  if (rd.geographic || rd.datum_flag == 0) {
    const Section* ds = def.sections.size() > 3 ? &def.sections[3] : nullptr;
    const std::string* part = nullptr;
    if (ds != nullptr) {
      // The system's own name is tried against the entire list before the DATUM name gets its
      // turn.
      for (std::string_view where : {rd.horiz, rd.datum}) {
        for (const auto& l : ds->lines) {
          if (l.size() < 2 || l[0].empty() || l[0][0] == '<') continue;
          if (ifind(where, l[0]) != std::string_view::npos) {
            part = &l[1];
            break;
          }
        }
        if (part != nullptr) break;
      }
    }
    if (part == nullptr) return 2;
    rd.name += *part;
  }
  if (rd.sep == 'H') rd.name += rd.suffix;
  if (rd.name.size() >= 2 * MLBLNG || conv_lab_is_operation(rd.name.c_str())) return 4;
  const int r = conv_lab(rd.name.c_str(), lab, rd.params.c_str());
  // The label is cleared again, since conv_lab has had it in hand and a failure must not leave a
  // partly filled one behind.
  if (r != CRD_LAB) {
    std::memset(lab, 0, sizeof *lab);
    return 4;
  }
  if (rd.geographic && rd.radians) {
    // B0_tpd is the field put_prj consults when it chooses between Radian and Degree.
    const tpd rad = *set_tpd("rad", 0, 0);
    std::memcpy(&lab->u_c_lab.B0_tpd, &rad, sizeof rad);
  }
  // Kind 5 needs four common values and the scale, kind 6 the four and two parallels. Other kinds
  // are compared with their own count and so pass.
  const int needed = rd.kind == 5 ? 5 : rd.kind == 6 ? 6 : rd.found;
  return rd.found == needed ? 0 : 3;
}

}  // namespace
}  // namespace gk::prj

extern "C" {

GK_API int fputshpprj(FILE* stream, const geo_lab* lab) {
  // Strings and vectors may throw, for example when memory runs out, and no exception may cross
  // into C callers. It is reported with the code of a failed write.
  try {
    return gk::prj::put_prj(stream, lab);
  } catch (...) {
    return -6;
  }
}

GK_API int fgetshpprj(FILE* stream, geo_lab* lab) {
  try {
    return gk::prj::get_prj(stream, lab);
  } catch (...) {
    // An exception can strike at any stage, so the label is zeroed here too, as after the other
    // failures.
    if (lab != nullptr) std::memset(lab, 0, sizeof *lab);
    return -1;
  }
}

}  // extern "C"
