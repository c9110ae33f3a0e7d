// Logical-line reader with an explicit buffer size, for callers whose line buffer is not
// GK_LINE_LNG bytes (fgetln itself is this reader with that size), and the state machine of
// logical lines that it shares with the date reader.
#pragma once

#include <cstddef>
#include <cstdio>

namespace gk::text {

namespace line {

// States: 0 line start, 1 after a separator, 2 in an item, 3 after one blank, 4 after a tab,
// 5 in a comment opened at line start, 6 in a comment opened inside the line, 7 in quotes.
enum Act : unsigned char { kSkip, kKeep, kSep, kEndNl, kEndCh, kEof };
struct Step {
  Act act;
  unsigned char next;
};

// Rows: classes 0 blank, 1 character, 2 tab, 3 line end, 4 comment start, 5 comment end,
// 6 quote, 7 end of input before anything was stored.
// clang-format off
inline constexpr Step kTable[8][8] = {
    {{kSkip, 0}, {kSkip, 1}, {kSkip, 3}, {kSep, 1}, {kSkip, 1}, {kSkip, 5}, {kSkip, 6}, {kKeep, 7}},
    {{kKeep, 2}, {kKeep, 2}, {kKeep, 2}, {kKeep, 2}, {kKeep, 2}, {kSkip, 5}, {kSkip, 6}, {kKeep, 7}},
    {{kSkip, 4}, {kSep, 4}, {kSep, 4}, {kSep, 4}, {kSkip, 4}, {kSkip, 5}, {kSkip, 6}, {kSep, 7}},
    {{kSkip, 0}, {kEndNl, 0}, {kEndCh, 0}, {kEndCh, 0}, {kEndCh, 0}, {kSkip, 5}, {kSkip, 6}, {kEndNl, 0}},
    {{kSkip, 5}, {kSkip, 6}, {kSep, 6}, {kSep, 6}, {kSkip, 6}, {kSkip, 5}, {kSkip, 6}, {kSkip, 6}},
    {{kSkip, 0}, {kKeep, 4}, {kKeep, 4}, {kKeep, 4}, {kKeep, 4}, {kSkip, 0}, {kSkip, 1}, {kSkip, 7}},
    {{kKeep, 7}, {kKeep, 7}, {kKeep, 7}, {kKeep, 7}, {kKeep, 7}, {kSkip, 5}, {kSkip, 6}, {kKeep, 7}},
    {{kEof, 0}, {kEof, 0}, {kEof, 0}, {kEof, 0}, {kEof, 0}, {kEof, 0}, {kEof, 0}, {kEof, 0}},
};
// clang-format on

}  // namespace line

// As fgetln, storing at most size - 1 characters and the NUL into out. A logical line that
// does not fit is read to its end and refused: out empty, *items 0, result -1.
int fgetln_n(char* out, std::size_t size, int* items, std::FILE* stream);

// As fgetlhtx, telling a refused label word (too long for a mini-label; reported and read to
// its end) from the end of the file: 0 found, -1 end of file, kLabelTooLong refused.
inline constexpr int kLabelTooLong = -2;
int find_label(std::FILE* stream, char* name);

}  // namespace gk::text
