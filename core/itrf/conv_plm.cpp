// Plate-motion labels: a plate-motion model read from its section of manager.gps, one
// rotation vector per plate in the plate file's order. A plate without a pole in the model is
// written "none" in place of its rotation and kept as NaN, so that a point on it is refused
// rather than left unmoved.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "geokern.h"
#include "itrf/gps_file.hpp"

namespace {

namespace it = gk::itrf;

// The type and the descriptive fields are set only when plates were read, so a label without
// plates keeps the lab_type 0 left by read_model's clearing, and that 0 is the result. print_model
// repeats the same labchsum call and refuses a plm label whose stored sum differs.
int finish(geo_lab* lab) {
  plm_lab& m = lab->u_plm_lab;
  if (m.plates > 0) {
    m.lab_type = PLM_LAB;
    m.compl_ = 2;
    m.cstm = 1;
    m.ellipsoid = 1;
    m.datum = 6;
  }
  m.ch_sum = labchsum(lab, &m.ch_sum);
  return m.lab_type;
}

// The plates of a model section, the file positioned behind its REC_TABLE line.
int read_plates(it::GpsFile& f, plm_lab& m) {
  std::string line;
  int count = 0;
  for (;;) {
    // A list that reaches the end of the file ends there.
    if (!f.next(line) || line.compare(0, 4, "stop") == 0) break;
    // The end of the list is tested first, so exactly GK_PLATES plates followed by "stop" are
    // accepted; one more plate fails before its entry is written.
    if (count >= GK_PLATES) {
      t_status(stdout, "", "conv_plm", ST_ITRF_TOO_MANY, "non", "", 0.0, 0.0);
      return -1;
    }
    plm_plate& p = m.plate[count];
    std::memset(p.name, 0, sizeof p.name);
    // At most sizeof p.name - 1 characters are copied, so the last zero from memset stays as the
    // terminator and a longer name is cut.
    std::memcpy(p.name, line.data(), line.size() < sizeof p.name - 1 ? line.size() : sizeof p.name - 1);
    std::string rot;
    // A plate takes four lines: its name, two that are read over, and the rotation. A file that
    // ends inside them is an error, unlike one that ends between plates.
    if (!f.next(line) || !f.next(line) || !f.next(rot)) {
      std::printf("\n***conv_plm: plate %s of %s cut short;", p.name, m.mlb);
      return -1;
    }
    if (rot.compare(0, 4, "none") == 0) {
      p.wx = p.wy = p.wz = std::numeric_limits<double>::quiet_NaN();
    } else {
      const char* s = rot.c_str();
      double w[3];
      for (double& v : w) {
        tpd desc{};
        int used = 0;
        v = sgetg(s, &desc, &used, "prad");
        // A used count of 0 must fail, since s would otherwise stay on the same text for the next
        // component.
        if (desc.gf == 0 || used <= 0 || !std::isfinite(v)) {
          std::printf("\n***conv_plm: rotation of plate %s of %s not read;", p.name, m.mlb);
          return -1;
        }
        s += used;
      }
      p.wx = w[0];
      p.wy = w[1];
      p.wz = w[2];
    }
    ++count;
  }
  // An empty list is an error, whereas a model that is not found at all makes read_model return 0.
  if (count == 0) {
    t_status(stdout, "", "conv_plm", ST_ITRF_NONE, "non", "", 0.0, 0.0);
    return -1;
  }
  m.plates = static_cast<int16_t>(count);
  return count;
}

// Returns PLM_LAB on success, 0 when there is no usable name or no such model, and -1 when the
// file or its section does not read. The label is cleared before def is checked, so nothing of an
// earlier label survives.
int read_model(const lab_def* def, geo_lab* lab) {
  std::memset(lab, 0, sizeof *lab);
  plm_lab& m = lab->u_plm_lab;
  if (def == nullptr || def->name == nullptr) return 0;
  const std::string_view dtm = def->dtm != nullptr ? def->dtm : "";
  const bool standard = dtm == "std";
  std::string wanted;
  if (!standard) {
    wanted = std::string(def->name) + "_" + std::string(dtm);
    if (wanted.size() >= MLBLNG) return 0;
    std::memcpy(m.mlb, wanted.data(), wanted.size());
  }
  m.version = 4;
  m.sepix = static_cast<int16_t>(wanted.size());
  m.full_name = 1;
  // This name needs no file. The type is set here because finish would leave it at 0 without
  // plates; compl_ stays 0, which makes print_model write its short form.
  if (wanted == "nnr_plates") {
    m.lab_type = PLM_LAB;
    m.ch_sum = labchsum(lab, &m.ch_sum);
    return PLM_LAB;
  }

  bool in_cwd = false;
  const std::string path = it::gps_path(&in_cwd);
  if (!path.empty()) {
    m.full_name = in_cwd ? 1 : 0;
    it::GpsFile f;
    if (!f.open(path)) return -1;
    std::string name;
    if (f.model_section(wanted, standard, name)) {
      if (name.size() >= MLBLNG) return -1;
      m.table_mark = 874;
      // For "std" the model name is known only once its header is found, so mlb is filled here.
      if (standard) {
        std::memset(m.mlb, 0, sizeof m.mlb);
        std::memcpy(m.mlb, name.data(), name.size());
      }
      // Plates stored before the failure are wiped, so no partial model is handed back.
      if (read_plates(f, m) < 0) {
        std::memset(lab, 0, sizeof *lab);
        return -1;
      }
    }
  }
  return finish(lab);
}

int print_model(const char* mode, geo_lab* lab, FILE* out) {
  plm_lab& m = lab->u_plm_lab;
  if (out == nullptr) out = stdout;
  if (m.lab_type != PLM_LAB) {
    std::printf("\n***conv_plm: file %.31s of type %d", m.mlb, m.lab_type);
    std::printf("\n             is not a plm;");
  } else if (labchsum(lab, &m.ch_sum) != m.ch_sum) {
    std::printf("\n***conv_plm: file %.31s of type %d", m.mlb, m.lab_type);
    std::printf("\n             has sum fault;");
    return 0;
  }
  std::fprintf(out, "\n %.31s\n ", m.mlb);
  // Lower-case "output" ends after the name line; the other two print words go on to the listing.
  if (std::strcmp(mode, "output") == 0) return m.lab_type;
  if (m.compl_ > 0) {
    if (m.full_name)
      std::fprintf(out, "\n * NAME: %.31s\n ", m.mlb);
    else
      std::fprintf(out, "\n * NAME: %s%.31s\n ", gettabdir(), m.mlb);
    std::fprintf(out, "\nlng       = %15ld", static_cast<long>(sizeof(plm_lab)));
    std::fprintf(out, "\nlab_type  = %15d", m.lab_type);
    std::fprintf(out, "         version   = %15d", m.version);
    std::fprintf(out, "\nmlb       = %15.31s", m.mlb);
    std::fprintf(out, "         compl     = %15d", m.compl_);
    std::fprintf(out, "\ndatum     = %15d", m.datum);
    std::fprintf(out, "%9s%s", " ", "itrf");
    std::fprintf(out, "\nellipsoid = %15d", m.ellipsoid);
    std::fprintf(out, "%9s%s", " ", "grs80");
    std::fprintf(out, "\nplates    = %15d", m.plates);
  } else {
    std::fprintf(out, "\n* Common platemotion label ;");
  }
  return m.lab_type;
}

}  // namespace

// A print word in source selects print_model, with extra as the output stream and null meaning
// stdout. Any other source, null included, reads the model that def names.
extern "C" GK_API int conv_plm(const char* source, const lab_def* def, geo_lab* lab, const void* extra) {
  if (lab == nullptr) return -1;
  try {
    const std::string_view src = source != nullptr ? source : "";
    if (src == "output" || src == "OUTPUT" || src == "SURVEY")
      return print_model(src.data(), lab, static_cast<FILE*>(const_cast<void*>(extra)));
    return read_model(def, lab);
  } catch (...) {
    // An exception must not cross the C interface, so a failed string allocation, for example,
    // becomes -1 with a cleared label.
    std::memset(lab, 0, sizeof *lab);
    return -1;
  }
}
