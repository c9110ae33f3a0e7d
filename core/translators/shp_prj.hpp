// Projection files: the pieces of fputshpprj and fgetshpprj that tests and the fuzz target
// reach directly.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace gk::prj {

// Longest significant WKT text that fgetshpprj accepts.
inline constexpr std::size_t kWktMax = 1023;

// x with the fewest decimals, 1 to 10, that show it to 1e-12 of itself ("%.*f").
std::string number(double x);

// Reads one WKT element from stream: blanks, line ends and '_' dropped everywhere and commas
// inside quotes; '(' ')' outside quotes become '[' ']'; the text ends where the bracket depth
// returns to 0. When a comma and a second element follow (the ESRI form of a compound system,
// a horizontal element followed by VERTCS), that element is read too and `two` is set.
// false for an empty, unbalanced or too long text.
bool read_wkt(std::FILE* stream, std::string& text, bool& two);

// The sections of def_shp.txt: each a name and its lines (items) up to its "stop".
struct Section {
  std::string name;
  std::vector<std::vector<std::string>> lines;
};
struct DefShp {
  std::vector<Section> sections;  // in file order, "def_shp" first
  // The section called name, or null; next(s) the one after s, or null.
  const Section* find(std::string_view name) const;
  const Section* next(const Section* s) const;
};

// Loads the file at path: 0, -2 not found or empty, -3 its first label is not "def_shp".
int load_def_shp(const std::string& path, DefShp& def);
// Path of def_shp.txt in the table directory.
std::string def_shp_path();

}  // namespace gk::prj
