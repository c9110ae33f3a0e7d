// geoxf and the Greenland correction table: a pair with a nad83g label on one side only runs
// through ng_trans and its table "nadggr96.06", which is not public and not bundled. Without it
// every point would fail with the same table status, so geoxf refuses such a pair at once and
// names the table.
#pragma once

#include <cstdio>

#include "../core/regional/ng_trans.hpp"
#include "geokern.h"

namespace gk::geoxf {

// True when the pair needs no Greenland table or the table opens; otherwise says why on
// standard error.
inline bool greenland_table_ready(const geo_lab& from, const geo_lab& to, const char* from_text,
                                  const char* to_text) {
  const bool a = from.u_c_lab.imit == 4, b = to.u_c_lab.imit == 4;
  if (a == b) return true;
  const int st = gk::gr::open_table(nullptr);
  if (st == 1) return true;
  std::fprintf(stderr,
               "geoxf: %s -> %s needs the Greenland correction table \"%s\" (nad83g <-> gr96), "
               "which cannot be opened from the table directory %s (status %d). The table is "
               "not public and not bundled; data/README.md says how to install a copy.\n",
               from_text, to_text, gk::gr::table_name(), gettabdir(), st);
  return false;
}

}  // namespace gk::geoxf
