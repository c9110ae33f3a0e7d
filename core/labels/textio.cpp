// Readers of definition, manager and label files: logical lines (fgetln, f_nxt) and the
// search for the next '#' label (fgetlhtx). Both skip comments "* ... ;" and "/* ... */",
// which may span lines. A logical line hands its items to the caller separated by exactly
// two blanks, so that a single blank can live inside an item ("utm32 euref89" reads as one).
#include "labels/textio.hpp"

#include <cstdint>
#include <cstring>

#include "geokern.h"
#include "labels/latin1.hpp"

namespace gk::text {
namespace {

using namespace line;

// Takes c2 when it is `want`, else leaves it for the next read.
bool next_is(std::FILE* f, int want) {
  const int c2 = std::getc(f);
  if (c2 == want) return true;
  if (c2 != EOF) std::ungetc(c2, f);
  return false;
}

}  // namespace

int fgetln_n(char* out, std::size_t size, int* items, std::FILE* stream) {
  int count = 0;
  if (items) *items = 0;
  if (!out || size < 3) {
    if (out && size > 0) out[0] = '\0';
    return -1;
  }
  out[0] = '\0';
  if (!stream) return -1;

  std::size_t n = 0;
  bool overflow = false;
  bool pending = false;  // an item has characters since the last separator
  int quotes = 0;
  int state = 0;
  auto store = [&](char ch) {
    if (n + 1 < size) {
      out[n++] = ch;
    } else {
      overflow = true;
    }
  };

  for (;;) {
    const int c = std::getc(stream);
    char keep = static_cast<char>(c);
    int cls;
    if (c == EOF || c == 0) {
      cls = (n > 0 || overflow) ? 3 : 7;
      keep = '\n';  // a last line without its line end reads like one with it
    } else if (c == '\t') {
      cls = 2;
    } else if (c == '\n' || c == '\f' || c == '\r') {
      cls = 3;
    } else if (c == '"') {
      cls = 6;
    } else if (c == ';') {
      cls = 5;
    } else if (c == '*') {
      if (next_is(stream, '/')) {
        cls = 5;
        keep = '/';
      } else {
        cls = 4;
      }
    } else if (c == '/') {
      cls = next_is(stream, '*') ? 4 : 1;
    } else if (c == ' ' || c < 0x20 || c == 0x7F) {
      cls = 0;  // blanks and the other control characters
    } else {
      cls = 1;  // printable, Latin-1 letters included
    }
    // Inside quotes a comment mark opens no comment.
    if (cls == 4 && (quotes & 1)) cls = 5;

    Step st = kTable[cls][state];
    // The end of the input inside a comment: the comment is unclosed and the line incomplete
    // (the table would wait for a comment end that never comes).
    if (c == EOF && (state == 5 || state == 6)) st = {kEof, 0};

    switch (st.act) {
      case kSkip:
        break;
      case kKeep:
        store(keep);
        pending = true;
        if (cls == 6) ++quotes;
        break;
      case kSep:
        if (pending) {
          store(' ');
          store(' ');
          ++count;
          pending = false;
        }
        break;
      case kEndNl:
      case kEndCh:
        store(st.act == kEndNl ? '\n' : keep);
        if (pending) ++count;
        if (overflow) {
          out[0] = '\0';
          return -1;
        }
        out[n] = '\0';
        if (items) *items = count;
        return static_cast<int>(n);
      case kEof:
        if (c != EOF) std::ungetc(c, stream);
        if (overflow) {
          out[0] = '\0';
          return -1;
        }
        store('\xFF');
        out[n] = '\0';
        if (items) *items = count;
        return -1;
    }
    state = st.next;
  }
}

}  // namespace gk::text

namespace {
thread_local char* g_item = nullptr;  // the item f_nxt returned last
}

extern "C" {

GK_API int fgetln(char* out, int* items, FILE* stream) {
  return gk::text::fgetln_n(out, GK_LINE_LNG, items, stream);
}

GK_API char* f_nxt(char* buf, int* items, FILE* stream, int used) {
  if (!buf || !items) return buf;
  const auto at = reinterpret_cast<std::uintptr_t>(g_item);
  const auto base = reinterpret_cast<std::uintptr_t>(buf);
  const bool in_buf = g_item && at >= base && at < base + GK_LINE_LNG;
  if (*items <= 0 || !in_buf) {
    gk::text::fgetln_n(buf, GK_LINE_LNG, items, stream);
    g_item = buf;
  } else {
    // Never beyond the end of the current line.
    const std::size_t left = strnlen(g_item, GK_LINE_LNG - (at - base));
    std::size_t step = used > 0 ? static_cast<std::size_t>(used) : 0;
    if (step > left) step = left;
    g_item += step;
  }
  --*items;
  return g_item;
}

GK_API int fgetlhtx(FILE* stream, char* name) {
  return gk::text::find_label(stream, name) == 0 ? 0 : -1;
}

}  // extern "C"

int gk::text::find_label(std::FILE* stream, char* name) {
  using gk::latin1::is_space;
  if (name) name[0] = '\0';
  if (!stream || !name) return -1;
  auto end_of_file = [&]() {
    std::fputs("\n\nEND OF FILE\n", stdout);
    return -1;
  };
  // States: 1 normal, 2 in "* ... ;", 3 after '/', 4 in "/* ... */", 5 after '*' inside it.
  int state = 1;
  for (;;) {
    int c = std::getc(stream);
    if (c == EOF) return end_of_file();
    switch (state) {
      case 1:
        if (c == '#') {
          do {
            c = std::getc(stream);
          } while (c != EOF && is_space(static_cast<unsigned char>(c)));
          if (c == EOF || c == 0) return end_of_file();
          std::size_t n = 0;
          bool too_long = false;
          while (c != EOF && c != 0 && !is_space(static_cast<unsigned char>(c))) {
            if (n + 1 < MLBLNG) {
              name[n++] = static_cast<char>(c);
            } else {
              too_long = true;
            }
            c = std::getc(stream);
          }
          if (c != EOF) std::ungetc(c, stream);
          if (too_long) {
            name[0] = '\0';
            std::fputs("\n*** fgetlhtx: label text too long\n", stdout);
            return kLabelTooLong;
          }
          name[n] = '\0';
          return 0;
        }
        if (c == '*') state = 2;
        if (c == '/') state = 3;
        break;
      case 2:
        if (c == ';') state = 1;
        break;
      case 3:
        state = (c == '*') ? 4 : 1;
        break;
      case 4:
        if (c == '*') state = 5;
        break;
      case 5:
        // "**/" closes the comment as well.
        state = (c == '/') ? 1 : (c == '*' ? 5 : 4);
        break;
    }
  }
}
