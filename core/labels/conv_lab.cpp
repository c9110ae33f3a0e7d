// The label reader: the one entry that turns a mini-label (or a label from a stream) into a
// label record, prints records, and lists the vocabulary.
//
// Why it looks as it does: classification is a plain walk of the constant mini-label table;
// each label kind has its own reader with a shared four-argument contract. A text that is no
// label is tried once as the name of a label file; only the caller's own text can name such a
// file (a label read from a stream never opens another file), and the file is only read for
// its first '#' label.
#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "geokern.h"
#include "labels/latin1.hpp"
#include "labels/mini_label_table.hpp"
#include "labels/textio.hpp"

namespace {

using gk::labels::find_row;
using gk::labels::kMiniLabels;
using gk::labels::kSeparators;
using gk::labels::row_matches;
using gk::labels::separator_allowed;

using Reader = int (*)(const char* source, const lab_def* def, geo_lab* lab, const void* extra);

// Kinds whose readers are not part of this library yet: every text of such a kind is refused
// as an input error (result 0), and printing such a record gives 0.
int unsupported_reader(const char*, const lab_def*, geo_lab*, const void*) { return 0; }
constexpr Reader kTabReader = conv_tab;  // table labels (3, 6, 7, 8, 10, 11, 13-15, 17)
constexpr Reader kPlmReader = conv_plm;  // plate motion (12)
constexpr Reader kObsReader = conv_obs;  // observations (9)
constexpr Reader kCndReader = unsupported_reader;  // conditions (16)
constexpr Reader kSpcReader = unsupported_reader;  // special labels (4, 5, 33, 34)

constexpr int16_t kRegionDK = 17483;
constexpr int kNoLabel = INT_MIN;  // internal: "no label", continue with the file fallback
// Longest word taken from an "in_u_#" stream or from the label finder; a longer word is no
// mini-label (get_mlb refuses parts of MLBLNG characters or more anyway).
constexpr std::size_t kMaxWord = 255;
// Size the caller's listing buffer must have.
constexpr std::size_t kListLine = 128;

// Per thread: a listing or a fallback parse of one thread is no state of another's.
thread_local bool g_fallback_running = false;
thread_local std::size_t g_sep_list_pos = 0;
thread_local std::size_t g_mlb_list_pos = 0;

enum class Origin { Text, Stream, FallbackStream };

void clear_header(geo_lab* lab) { std::memset(&lab->u_hdr, 0, sizeof(lab->u_hdr)); }

// Reads the next white-space-delimited word; false at end of stream. A word longer than
// kMaxWord is consumed whole and flagged.
bool read_word(FILE* stream, std::string& word, bool& too_long) {
  word.clear();
  too_long = false;
  int c;
  do {
    c = std::fgetc(stream);
  } while (c != EOF && gk::latin1::is_space(static_cast<unsigned char>(c)));
  if (c == EOF) return false;
  while (c != EOF && c != '\0' && !gk::latin1::is_space(static_cast<unsigned char>(c))) {
    if (word.size() < kMaxWord)
      word.push_back(static_cast<char>(c));
    else
      too_long = true;
    c = std::fgetc(stream);
  }
  return true;
}

// Joins the height label `h_text` to the coordinate label in `lab` (separator 'H').
bool join_height_label(geo_lab* lab, const char* h_text) {
  int16_t h_region = 0, h_sep = 0;
  char h_main[MLBLNG], h_dtm[MLBLNG];
  const char* h_next = nullptr;
  if (get_mlb(h_text, &h_region, h_main, &h_sep, h_dtm, &h_next) == 0) return false;
  const lab_def* row = find_row(h_main, false);
  if (row == nullptr || row->lab_type != HGT_LAB) return false;
  lab_def h_def = *row;
  h_def.region = h_region;
  h_def.name = h_main;
  h_def.sepch = h_sep;
  h_def.dtm = h_dtm;
  geo_lab h_lab;
  if (conv_hgt("", &h_def, &h_lab, h_text) != HGT_LAB) return false;

  crd_lab& c = lab->u_c_lab;
  const std::size_t len = strnlen(c.mlb, MLBLNG);
  const std::size_t h_len = strnlen(h_lab.u_h_lab.mlb, MLBLNG);
  if (len + 1 + h_len > MLBLNG - 1) return false;  // the joined text must fit mlb
  c.h_cstm = h_lab.u_h_lab.cstm;
  c.h_mode = h_lab.u_h_lab.mode;
  c.h_dtm = h_lab.u_h_lab.datum;
  c.h_ix = static_cast<int16_t>(len + 1);
  c.mlb[len] = '_';
  std::memcpy(c.mlb + len + 1, h_lab.u_h_lab.mlb, h_len);
  c.mlb[len + 1 + h_len] = '\0';
  c.ch_sum = labchsum(lab, &c.ch_sum);
  return true;
}

int parse_from_stream(FILE* stream, geo_lab* lab, Origin origin, bool word_mode);

// Bytes of a label file that the fallback reads at most.
constexpr std::size_t kMaxLabelFileRead = 64 * 1024;

// Tries `file_name` as a label file whose first label is read. Only the caller's text comes here.
int file_fallback(const char* file_name, const char* main, geo_lab* lab) {
  if (g_fallback_running) {
    g_fallback_running = false;
    return -1;
  }
  g_fallback_running = true;
  // Only a regular file is read (a device or a pipe may never end, or block the open), and
  // only its beginning: the first label of a label file lies near its start.
  FILE* f = nullptr;
  struct stat st {};
  if (::stat(file_name, &st) == 0 && S_ISREG(st.st_mode)) f = std::fopen(file_name, "r");
  if (f != nullptr && (::fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode))) {
    std::fclose(f);
    f = nullptr;
  }
  if (f == nullptr) {
    std::printf("\n*** conv_lab: ILLEGAL or FILE %s not found;", file_name);
    g_fallback_running = false;
    lab->u_hdr.lab_type = 0;
    return -1;
  }
  std::string text(kMaxLabelFileRead, '\0');
  const std::size_t n = std::fread(text.data(), 1, text.size(), f);
  std::fclose(f);
  int res = -1;
  if (FILE* head = n > 0 ? fmemopen(text.data(), n, "r") : nullptr) {
    res = parse_from_stream(head, lab, Origin::FallbackStream, false);
    std::fclose(head);
  }
  g_fallback_running = false;
  if (res > 0) return res;
  std::printf("\n*** conv_lab: %s not a label;", main);
  lab->u_hdr.lab_type = 0;
  return -1;
}

// Parses one label text. For a text label `params` holds the parameter text; for a stream
// label `stream` is the stream the kind reader continues on.
int parse_label(const char* label, geo_lab* lab, Origin origin, const std::string& params, FILE* stream) {
  clear_header(lab);
  const std::size_t label_len = std::strlen(label);
  if (label_len == 0) {
    lab->u_hdr.lab_type = STP_LAB;
    return STP_LAB;
  }

  int16_t region = 0, sepch = 0;
  char main[MLBLNG] = "", dtm[MLBLNG] = "";
  const char* h_text = nullptr;
  int res = kNoLabel;
  int used = 0;
  if (label_len > 1) used = get_mlb(label, &region, main, &sepch, dtm, &h_text);

  if (used > 0) {
    lab_def def{};
    if (const lab_def* row = find_row(main)) {
      def = *row;
    } else {
      def.lab_type = 3;
      def.par_str = "";
      def.descr = "";
    }
    def.region = region;
    def.name = main;
    def.sepch = sepch;
    def.dtm = dtm;

    if (sepch != 0 && !separator_allowed(def.lab_type, sepch)) {
      std::printf("\nconv_lab: illegal separator %c", static_cast<char>(sepch));
      lab->u_hdr.lab_type = 0;
      return 0;
    }

    const bool from_text = origin == Origin::Text;
    const char* source = from_text ? "" : "input";
    const void* extra = from_text ? static_cast<const void*>(params.c_str()) : static_cast<const void*>(stream);

    switch (def.lab_type) {
      case CRD_LAB: {
        res = conv_crd(source, &def, lab, extra);
        const char* height = h_text;
        if (sepch == 'N') {
          crd_lab& c = lab->u_c_lab;
          if (c.sepix >= 0 && c.sepix < MLBLNG && c.mlb[c.sepix] == 'N') c.mlb[c.sepix] = 'H';
          sepch = 'H';
          height = region == kRegionDK ? "h_dvr90" : "h_msl";
        }
        if (res == CRD_LAB && lab->u_c_lab.cstm != 1 && sepch == 'H' && height != nullptr) {
          res = join_height_label(lab, height) ? CRD_LAB : kNoLabel;
        } else if (sepch == 'H' && (lab->u_c_lab.cstm == 1 || height == nullptr)) {
          res = kNoLabel;
        }
        break;
      }
      case HGT_LAB:
        res = conv_hgt(source, &def, lab, extra);
        break;
      case 3:
      case 11:
        if (origin == Origin::Text)
          res = kTabReader("nnput", &def, lab, nullptr);
        else if (origin == Origin::Stream)
          res = kTabReader("", &def, lab, label);
        else
          res = kTabReader("input", &def, lab, stream);
        break;
      case WOR_LAB:
      case POC_LAB:
        res = kSpcReader(source, &def, lab, extra);
        break;
      case OBS_LAB:
        res = kObsReader(source, &def, lab, extra);
        break;
      case PLM_LAB:
        res = kPlmReader(source, &def, lab, extra);
        break;
      case CND_LAB:
        res = kCndReader(source, &def, lab, extra);
        break;
      case IDT_LAB:
      case JDF_LAB: {
        lab_hdr& h = lab->u_hdr;
        std::memcpy(h.mlb, main, sizeof(h.mlb));
        h.lab_type = def.lab_type;
        h.version = 4;
        h.sepix = static_cast<int16_t>(used);
        h.cstm = 0;
        h.mode = 0;
        h.region = region;
        if (def.lab_type == IDT_LAB && region == 0) {
          std::printf("\n***Illegal IDT-label - missing region");
          res = kNoLabel;
        } else {
          res = def.lab_type;
        }
        break;
      }
      case STP_LAB:
        lab->u_hdr.lab_type = STP_LAB;
        std::strcpy(lab->u_hdr.mlb, "stop");
        res = STP_LAB;
        break;
      default:
        res = kNoLabel;
        break;
    }
  }

  if (res > 0 || (res < -2 && res != kNoLabel)) return res;
  lab->u_hdr.lab_type = 0;
  if (origin != Origin::Text) {
    // A label read from a stream never names a file to open.
    if (g_fallback_running) return -1;
    std::printf("\n*** conv_lab: %s not a label;", used > 0 ? main : label);
    return -1;
  }
  return file_fallback(label, used > 0 ? main : label, lab);
}

int parse_from_stream(FILE* stream, geo_lab* lab, Origin origin, bool word_mode) {
  std::string word;
  bool too_long = false;
  if (word_mode) {
    if (!read_word(stream, word, too_long)) {
      std::printf("\n***conv_lab: error in label input");
      clear_header(lab);
      return 0;
    }
  } else {
    char name[kMaxWord + 1] = "";
    const int found = gk::text::find_label(stream, name);
    if (found != 0) {
      clear_header(lab);
      if (found == gk::text::kLabelTooLong || !std::feof(stream)) {
        // A refused label word (too long for any mini-label), or the finder stopped before the
        // end at a NUL after '#'.
        std::printf("\n***conv_lab: error in label input");
        return 0;
      }
      lab->u_hdr.lab_type = STP_LAB;
      // An exhausted stream inside the file fallback means the file held no label.
      return origin == Origin::FallbackStream ? 0 : STP_LAB;
    }
    name[kMaxWord] = '\0';
    word = name;
  }
  if (too_long) {
    clear_header(lab);
    if (origin == Origin::FallbackStream) return -1;
    std::printf("\n*** conv_lab: %.32s not a label;", word.c_str());
    return -1;
  }
  return parse_label(word.c_str(), lab, origin, std::string(), stream);
}

int print_label(const char* mode, geo_lab* lab, FILE* out) {
  const int type = lab->u_hdr.lab_type;
  switch (type) {
    case CRD_LAB:
      return conv_crd(mode, nullptr, lab, out);
    case HGT_LAB:
      return conv_hgt(mode, nullptr, lab, out);
    case 3: case 6: case 7: case 8: case 10: case 11: case 13: case 14: case 15: case 17:
      return kTabReader(mode, nullptr, lab, out);
    case WOR_LAB: case POC_LAB: case IDT_LAB: case JDF_LAB:
      return kSpcReader(mode, nullptr, lab, out);
    case OBS_LAB:
      return kObsReader(mode, nullptr, lab, out);
    case PLM_LAB:
      return kPlmReader(mode, nullptr, lab, out);
    case CND_LAB:
      return kCndReader(mode, nullptr, lab, out);
    case STP_LAB:
      if (out != nullptr) std::fputs("stop", out);
      return STP_LAB;
    default:
      std::printf("\nconv_lab : ILLEGAL not programmed labtype = %d    %d", 0, type);
      return 0;
  }
}

void list_row(char* buf, const lab_def& row) {
  if (row.mode == 0)
    std::snprintf(buf, kListLine, "\n%3d%4d  %-16s%-20s=> %-28s", 0, 0, row.name, row.par_str, row.descr);
  else
    std::snprintf(buf, kListLine, "\n%3d%+4d  %-16s%-20s=> %-28s", row.cstm, row.mode, row.name, row.par_str,
                  row.descr);
}

int list_separators(const char* text, char* buf) {
  if (text[1] == '\0') {
    if (g_sep_list_pos >= kSeparators.size()) {
      g_sep_list_pos = 0;
      buf[0] = '\0';
      return 0;
    }
    const auto& r = kSeparators[g_sep_list_pos++];
    std::snprintf(buf, kListLine, "%-10c=>  %-40s", r.sep, r.descr);
    return r.lab_type;
  }
  for (const auto& r : kSeparators) {
    if (r.sep == text[1]) {
      std::snprintf(buf, kListLine, "%s", r.descr);
      return r.lab_type;
    }
  }
  return -1;
}

int list_mini_labels(const char* text, char* buf) {
  if (text[1] == '\0') {
    if (g_mlb_list_pos >= kMiniLabels.size()) {
      g_mlb_list_pos = 0;
      buf[0] = '\0';
      return 0;
    }
    const lab_def& row = kMiniLabels[g_mlb_list_pos++];
    if (text[0] == '?')
      std::snprintf(buf, kListLine, "%-16s%-20s=>  %-28s", row.name, row.par_str, row.descr);
    else
      list_row(buf, row);
    return row.lab_type;
  }
  std::string_view wanted(text + 1);
  for (const lab_def& row : kMiniLabels) {
    if (row_matches(row, wanted)) {
      list_row(buf, row);
      return row.lab_type;
    }
  }
  return -1;
}

int conv_lab_impl(const char* text, geo_lab* lab, const void* further) {
  if (lab == nullptr) return 0;
  if (text == nullptr) text = "";
  const std::string_view op(text);

  if (op == "input" || op == "in_u_#") {
    FILE* stream = static_cast<FILE*>(const_cast<void*>(further));
    if (stream == nullptr) {
      std::printf("\n***conv_lab: error in label input");
      clear_header(lab);
      return 0;
    }
    return parse_from_stream(stream, lab, Origin::Stream, op == "in_u_#");
  }
  if (op == "output" || op == "OUTPUT" || op == "SURVEY")
    return print_label(text, lab, static_cast<FILE*>(const_cast<void*>(further)));
  if (text[0] == '&' || text[0] == '*' || text[0] == '?') {
    char scratch[kListLine];
    // `further` == text marks "none" for a label; never write a listing over the caller's text.
    char* buf = further != nullptr && further != text ? static_cast<char*>(const_cast<void*>(further)) : scratch;
    return text[0] == '&' ? list_separators(text, buf) : list_mini_labels(text, buf);
  }

  // A text label: the rest of the text after the mini-label, then `further`, are its parameters.
  std::string params;
  int16_t region = 0, sepch = 0;
  char main[MLBLNG], dtm[MLBLNG];
  const char* h_text = nullptr;
  const int used = get_mlb(text, &region, main, &sepch, dtm, &h_text);
  if (used > 0) params.assign(text + used);
  const char* extra = static_cast<const char*>(further);
  if (extra != nullptr && extra != text && extra[0] != '\0') {
    if (!params.empty()) params.push_back(' ');
    params.append(extra);
  }
  return parse_label(text, lab, Origin::Text, params, nullptr);
}

}  // namespace

extern "C" GK_API int conv_lab(const char* text, geo_lab* lab, const void* further) {
  try {
    return conv_lab_impl(text, lab, further);
  } catch (...) {
    g_fallback_running = false;
    if (lab != nullptr) lab->u_hdr.lab_type = 0;
    return 0;
  }
}
