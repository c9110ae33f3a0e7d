// Label checksums: a position-weighted byte sum that identifies a label record.
//
// For coordinate labels the sum is arranged so that the horizontal system alone decides ch_sum:
// the separator's own term is taken out and ncoord counts as 2-D, so "utm32_euref89" and its
// 3-D twin "utm32Eeuref89" share ch_sum; ch_tsum keeps the difference. A joined height label
// counts only through its kind, variant and datum, never through its text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "geokern.h"

namespace {

constexpr std::int64_t kWeight0 = 1000;

// Weighted sum of the record bytes [from, to), each byte taken as signed 8-bit.
std::int64_t weighted_sum(const unsigned char* rec, std::size_t from, std::size_t to) {
  std::int64_t s = 0;
  for (std::size_t k = from; k < to; ++k) s += (kWeight0 + static_cast<std::int64_t>(k)) * static_cast<signed char>(rec[k]);
  return s;
}

// The sums wrap like the 32-bit accumulators they always were.
std::int32_t wrap32(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

}  // namespace

extern "C" GK_API int32_t labchsum(geo_lab* lab, const int32_t* end) {
  if (lab == nullptr || end == nullptr) return 0;
  const auto* rec = reinterpret_cast<const unsigned char*>(lab);
  const auto* stop = reinterpret_cast<const unsigned char*>(end);
  // Callers always hand a whole geo_lab; never sum outside it.
  const std::size_t len = stop <= rec ? 0 : std::min<std::size_t>(static_cast<std::size_t>(stop - rec), sizeof(geo_lab));

  if (lab->u_hdr.lab_type != CRD_LAB) return wrap32(weighted_sum(rec, 0, len));

  crd_lab& c = lab->u_c_lab;
  const int sepix = c.sepix;
  const char sep = (sepix >= 0 && sepix < MLBLNG) ? c.mlb[sepix] : '\0';
  const std::int64_t sep_weight = kWeight0 + static_cast<std::int64_t>(offsetof(crd_lab, mlb)) + sepix;

  if (sep != 'H') {
    const bool was_3d = c.ncoord == 3;
    if (was_3d) c.ncoord = 2;
    const std::int64_t s = weighted_sum(rec, 0, len);
    if (was_3d) c.ncoord = 3;
    const std::int64_t t = sep_weight * static_cast<signed char>(sep);
    c.ch_tsum = wrap32(s);
    c.ch_xsum = wrap32(t);
    return wrap32(s - t);
  }

  // Skip the joined height text: from the underscore before it through the first byte of sepix.
  const std::size_t h_start = static_cast<std::size_t>(std::clamp<int>(c.h_ix - 1, 0, MLBLNG));
  const std::size_t skip_from = std::min(len, offsetof(crd_lab, mlb) + h_start);
  const std::size_t skip_to = std::min(len, offsetof(crd_lab, sepix) + 1);
  --c.ncoord;
  const std::int64_t s = weighted_sum(rec, 0, skip_from) + weighted_sum(rec, skip_to, len);
  ++c.ncoord;

  unsigned char hbytes[6];
  std::memcpy(hbytes + 0, &c.h_cstm, 2);
  std::memcpy(hbytes + 2, &c.h_mode, 2);
  std::memcpy(hbytes + 4, &c.h_dtm, 2);
  const std::int64_t h = weighted_sum(hbytes, 0, 6);

  c.ch_tsum = wrap32(s + h);
  c.ch_xsum = wrap32(h);
  return wrap32(s - sep_weight * 'H');
}
