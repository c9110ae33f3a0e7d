// GUID texts, variant conversion and table-driven dispatch of gkcom.
#include "gkcom.hpp"

#include <array>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdio>

namespace gk::com {

std::string guid_to_string(const Guid& g) {
  // The braced text has 38 characters, 39 with the terminator, so it fits.
  char buf[40];
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.d1, g.d2,
                g.d3, g.d4[0], g.d4[1], g.d4[2], g.d4[3], g.d4[4], g.d4[5], g.d4[6], g.d4[7]);
  return buf;
}

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Folds only A to Z, byte by byte, so the match does not depend on the locale.
bool ieq(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Whole-text number in C notation; an optional leading '+' is accepted as users write it.
Result parse_number(std::string_view text, double* out) {
  std::string_view s = trim(text);
  // from_chars takes a leading '-' but no '+', so one '+' is removed here and a second one is
  // refused.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty() || s.front() == '+') return DISP_E_TYPEMISMATCH;
  double v = 0.0;
  // Parsing stops at the first character that cannot belong to the number: "12abc" yields 12, but
  // end falls short of the text's end and the result is a type mismatch. "1e999" is reported as an
  // overflow.
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec == std::errc::result_out_of_range) return DISP_E_OVERFLOW;
  if (ec != std::errc() || end != s.data() + s.size()) return DISP_E_TYPEMISMATCH;
  *out = v;
  return S_OK;
}

}  // namespace

bool guid_from_string(std::string_view t, Guid* out) {
  // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
  if (t.size() != 38 || t.front() != '{' || t.back() != '}') return false;
  if (t[9] != '-' || t[14] != '-' || t[19] != '-' || t[24] != '-') return false;
  uint8_t bytes[16];
  int n = 0;
  // Walks the 36 characters between the braces, one byte per digit pair. The groups have 8, 4, 4,
  // 4 and 12 digits, so a pair never spans a proper dash; a stray dash either breaks a pair or
  // leaves fewer than 16 bytes.
  for (size_t i = 1; i < 37;) {
    if (t[i] == '-') {
      ++i;
      continue;
    }
    const int hi = hex_value(t[i]), lo = hex_value(t[i + 1]);
    if (hi < 0 || lo < 0 || n == 16) return false;
    bytes[n++] = static_cast<uint8_t>(hi * 16 + lo);
    i += 2;
  }
  if (n != 16) return false;
  Guid g;
  // The digits are read most significant first, so "01020304" becomes 0x01020304 whatever the
  // host's byte order.
  g.d1 = (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
  g.d2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
  g.d3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
  for (int i = 0; i < 8; ++i) g.d4[i] = bytes[8 + i];
  *out = g;
  return true;
}

// Works in two steps: the source is reduced to a double, then the target is built from it with
// range checks. Text targets format the stored member instead of the double. *out is written only
// on success.
Result Variant::change_type(VarType to, Variant* out) const {
  if (out == nullptr) return E_POINTER;
  if (vt_ == to) {
    *out = *this;
    return S_OK;
  }
  // Null to Null has already returned as a plain copy.
  if (vt_ == VarType::Null || to == VarType::Null) return DISP_E_TYPEMISMATCH;
  if (to == VarType::Empty) {
    *out = Variant();
    return S_OK;
  }

  // Reduce the source to a number (or to text for text targets).
  double num = 0.0;
  switch (vt_) {
    case VarType::Empty: break;
    case VarType::I2:
    case VarType::I4: num = i_; break;
    case VarType::Bool: num = i_ != 0 ? -1.0 : 0.0; break;
    case VarType::R4:
    case VarType::R8: num = d_; break;
    case VarType::Bstr: {
      if (to == VarType::Bstr) break;
      const std::string_view s = trim(s_);
      // The words count only for a Bool target; other text must be a number, so "2" gives true and
      // "yes" a type mismatch.
      if (to == VarType::Bool && ieq(s, "true")) {
        num = -1.0;
        break;
      }
      if (to == VarType::Bool && ieq(s, "false")) break;
      const Result r = parse_number(s_, &num);
      if (failed(r)) return r;
      break;
    }
    default: return DISP_E_BADVARTYPE;
  }

  switch (to) {
    case VarType::I2:
    case VarType::I4: {
      // NaN would slip through both range comparisons below, so it is refused here together with
      // the infinities.
      if (!std::isfinite(num)) return DISP_E_OVERFLOW;
      const double r = std::nearbyint(num);  // default rounding: half to even
      const double lo = to == VarType::I2 ? -32768.0 : -2147483648.0;
      const double hi = to == VarType::I2 ? 32767.0 : 2147483647.0;
      // Tested after rounding: for I2, 32767.4 becomes 32767 and fits, while 32767.5 becomes 32768
      // and overflows.
      if (r < lo || r > hi) return DISP_E_OVERFLOW;
      *out = to == VarType::I2 ? Variant::i2(static_cast<int16_t>(r)) : Variant::i4(static_cast<int32_t>(r));
      return S_OK;
    }
    case VarType::R4:
      // Infinities and NaN carry over to float; a finite value such as 1e39 is beyond its range
      // and is refused.
      if (std::isfinite(num) && std::fabs(num) > FLT_MAX) return DISP_E_OVERFLOW;
      *out = Variant::r4(static_cast<float>(num));
      return S_OK;
    case VarType::R8: *out = Variant::r8(num); return S_OK;
    case VarType::Bool: *out = Variant::boolean(num != 0.0); return S_OK;
    case VarType::Bstr: {
      if (vt_ == VarType::Empty) {
        *out = Variant::bstr("");
        return S_OK;
      }
      if (vt_ == VarType::Bool) {
        *out = Variant::bstr(i_ != 0 ? "True" : "False");
        return S_OK;
      }
      char buf[64];
      std::to_chars_result res{};
      // An R4 is formatted as a float so that 0.1f gives "0.1"; formatting the stored double would
      // give 0.10000000149011612.
      if (vt_ == VarType::R4)
        res = std::to_chars(buf, buf + sizeof buf, static_cast<float>(d_));
      else if (vt_ == VarType::R8)
        res = std::to_chars(buf, buf + sizeof buf, d_);
      else
        res = std::to_chars(buf, buf + sizeof buf, i_);
      if (res.ec != std::errc()) return E_FAIL;
      *out = Variant::bstr(std::string_view(buf, static_cast<size_t>(res.ptr - buf)));
      return S_OK;
    }
    default: return DISP_E_BADVARTYPE;
  }
}

const MemberInfo* find_member(const InterfaceInfo& info, DispId id) {
  for (const MemberInfo& m : info.members)
    if (m.id == id) return &m;
  return nullptr;
}

const MemberInfo* find_member(const InterfaceInfo& info, std::string_view name) {
  for (const MemberInfo& m : info.members)
    if (ieq(m.name, name)) return &m;
  return nullptr;
}

Result ids_of_names_by_table(const InterfaceInfo& info, const char* const* names, uint32_t count,
                             DispId* ids) {
  if (names == nullptr || ids == nullptr || count == 0) return E_INVALIDARG;
  // Each slot starts as unknown, so the returns below and unmatched names leave a defined id.
  for (uint32_t i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
  if (names[0] == nullptr) return DISP_E_UNKNOWNNAME;
  const MemberInfo* m = find_member(info, std::string_view(names[0]));
  if (m == nullptr) return DISP_E_UNKNOWNNAME;
  ids[0] = m->id;
  Result r = S_OK;
  // Parameter names get their position as id, as named arguments are numbered.
  for (uint32_t i = 1; i < count; ++i) {
    bool found = false;
    for (size_t p = 0; names[i] != nullptr && p < m->params.size(); ++p) {
      if (ieq(m->params[p].name, names[i])) {
        ids[i] = static_cast<DispId>(p);
        found = true;
        break;
      }
    }
    // The search goes on after a miss: for a member with parameters x and y, the names {member, z,
    // y} give ids[1] = DISPID_UNKNOWN and ids[2] = 1, with the failure as the result.
    if (!found) r = DISP_E_UNKNOWNNAME;
  }
  return r;
}

Result invoke_by_table(const InterfaceInfo& info, void* self, MemberCall call, DispId id,
                       uint16_t flags, const DispParams& params, Variant* result,
                       uint32_t* arg_err) {
  const MemberInfo* m = find_member(info, id);
  if (m == nullptr) return DISP_E_MEMBERNOTFOUND;
  if (params.count > 0 && params.args == nullptr) return E_INVALIDARG;

  constexpr size_t kMaxArgs = 8;
  std::array<Variant, kMaxArgs> args;
  uint16_t kind = 0;
  size_t expected = 0;
  if (m->kind == MemberKind::Property) {
    // Put wins when both property flags are set.
    if (flags & DISPATCH_PROPERTYPUT) {
      kind = DISPATCH_PROPERTYPUT;
      expected = 1;
    } else if (flags & DISPATCH_PROPERTYGET) {
      kind = DISPATCH_PROPERTYGET;
    } else {
      return DISP_E_MEMBERNOTFOUND;
    }
  } else {
    // A method also accepts the get flag, but call still sees DISPATCH_METHOD as the kind.
    if ((flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET)) == 0) return DISP_E_MEMBERNOTFOUND;
    kind = DISPATCH_METHOD;
    expected = m->params.size();
  }
  if (expected > kMaxArgs) return E_NOTIMPL;
  // There are no optional arguments: a get takes 0, a put 1, a method its full parameter list.
  if (params.count != expected) return DISP_E_BADPARAMCOUNT;
  // The conversions go into local copies, so the caller's arguments stay as they were, and a
  // failed one returns before call has run.
  for (size_t i = 0; i < expected; ++i) {
    const VarType want = kind == DISPATCH_PROPERTYPUT ? m->type : m->params[i].type;
    const Result r = params.args[i].change_type(want, &args[i]);
    if (failed(r)) {
      if (arg_err != nullptr) *arg_err = static_cast<uint32_t>(i);
      return r;
    }
  }
  Variant out;
  const Result r = call(self, *m, kind, std::span<const Variant>(args.data(), expected), &out);
  // *result is left alone after a failure or a put; the caller may also pass null for it.
  if (succeeded(r) && result != nullptr && kind != DISPATCH_PROPERTYPUT) *result = std::move(out);
  return r;
}

}  // namespace gk::com
