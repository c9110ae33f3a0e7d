// The sheet grids of u32_to_map, open to the tests: each takes the point in the grid's own
// system and returns what u32_to_map returns for it (sheet number x 100 + code, or the side of
// the covered area), writing the sheet name into text (kSheetText bytes, or null).
#pragma once

namespace gk::sheet {

constexpr int kSheetText = 16;

// Main grid in "gs" coordinates: x northing, y easting (growing westwards).
int main_grid(double x, double y, char* text);
// Eastern grid (Bornholm) in utm33_ed50.
int eastern(double N, double E, char* text);
// The 1:25000 sheet of column c and row r of a grid whose 1:100000 numbers begin at base.
int name_sheet(int c, int r, int base, char* text);

}  // namespace gk::sheet
