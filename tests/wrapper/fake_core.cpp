// A stand-in core for the wrapper tests: the five entry points the wrapper binds, over the
// world of fake_world.hpp, with counters and the last arguments exported for the tests to
// read. Built without settabdir as a second variant (FAKE_CORE_WITHOUT_SETTABDIR), and with the
// optional batch entry gd_trans_n as a third (FAKE_CORE_WITH_TRANS_N).
#include <strings.h>
#include <sys/mman.h>

#include <cstdio>
#include <cstring>
#include <type_traits>

#include "fake_world.hpp"
#include "geokern.h"

// Plays a coordinate core whose results can be worked out by hand. conv_lab keeps just the label
// text in the record, and each transformation reads the kind from that text again, takes the point
// to the common UTM plane and from there to the output system. What the calls receive is left in
// unlocked globals with C names, which tests look up in the loaded module; they keep counting
// until it is unloaded.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

extern "C" {
#define FAKE_VAR __attribute__((visibility("default")))
FAKE_VAR int fake_conv_lab_calls = 0;
FAKE_VAR int fake_gd_trans_calls = 0;
FAKE_VAR double fake_last_N = 0, fake_last_E = 0, fake_last_H = 0;
// Starts at 99, a value the tests expect from no call, so an untouched variable is not taken for
// -1 or 0.
FAKE_VAR int fake_last_req_gh = 99;
FAKE_VAR void* fake_last_gh_set = nullptr;
FAKE_VAR int fake_geoid_i_calls = 0;
// An input for the tests: geoid_i returns whatever is stored here, so -4 plays a failed
// initialisation.
FAKE_VAR int fake_geoid_i_result = 1;
FAKE_VAR char fake_geoid_i_name[32] = "";
FAKE_VAR int fake_geoid_i_type = 0;
FAKE_VAR int fake_geoid_c_calls = 0;
FAKE_VAR char fake_tabdir[600] = "";
}

namespace {

// Kinds 0 to 2 are also indexes into kLocal, so one_point uses them directly. kUtm has no branch
// there: its coordinates already lie in the common plane.
enum Kind { kNone = -1, kUtm = 3, kOther = 4, kFault = 5 };  // 0..2: local systems

int kind_of(const char* mlb) {
  for (int k = 0; k < 3; ++k)
    if (strcasecmp(mlb, fake_world::kLocal[k].name) == 0) return k;  // as the real reader
  if (std::strcmp(mlb, "utm32_other") == 0) return kOther;
  if (std::strcmp(mlb, "fault") == 0) return kFault;
  // Only the first 11 characters count, so "utm32_wgs84 #24" is valid too and tests can make as
  // many distinct labels as they need.
  if (std::strncmp(mlb, "utm32_wgs84", 11) == 0) return kUtm;
  return kNone;
}

// The volatile store keeps the compiler from dropping a write that nothing reads; on a page
// without access it raises the fault.
void fault_now() {
  // One inaccessible page for every fault: the tests raise thousands of them.
  static void* const page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  *static_cast<volatile int*>(page) = 1;
}

}  // namespace

FAKE_EXPORT int conv_lab(const char* text, geo_lab* lab, const void*) {
  ++fake_conv_lab_calls;
  // A refused text leaves the record untouched. The length test comes before the copy and keeps
  // one character of MLBLNG for the closing NUL.
  if (text == nullptr || std::strlen(text) >= MLBLNG || kind_of(text) == kNone) return 0;
  std::memset(lab, 0, sizeof *lab);
  lab->u_hdr.lab_type = CRD_LAB;
  std::strcpy(lab->u_hdr.mlb, text);
  return CRD_LAB;
}

namespace {

int one_point(const geo_lab* i_lab, const geo_lab* o_lab, double N, double E, double H,
              double* Nout, double* Eout, double* Hout, double* ghgt, int8_t req_gh,
              struct geoid_set* gh_set) {
  // Recorded before anything can fault or fail, so the arguments of a refused point can be read as
  // well. After a batch they are those of the last point tried.
  fake_last_N = N;
  fake_last_E = E;
  fake_last_H = H;
  fake_last_req_gh = req_gh;
  fake_last_gh_set = gh_set;
  const int ki = kind_of(i_lab->u_hdr.mlb), ko = kind_of(o_lab->u_hdr.mlb);
  // Must stay ahead of the output writes: tests expect a faulting call to leave the caller's
  // values as they were.
  if (ki == kFault || ko == kFault || N == fake_world::kFaultN) fault_now();
  double e = E, n = N;
  if (ki >= 0 && ki < 3) fake_world::kLocal[ki].inverse(E, N, e, n);  // local (x, y) = (E, N)
  if (ki == kOther) e -= fake_world::kOtherShiftE, n -= fake_world::kOtherShiftN;
  const bool local = (ki >= 0 && ki < 3) || (ko >= 0 && ko < 3);
  // The limit applies to the UTM northing n, not to the N passed in, which may be a local
  // coordinate. Beyond it a local system on either side gives -3 with no output written; otherwise
  // the point is delivered and the return is -2.
  if (n > fake_world::kHorizonN && local) return -3;
  double eo = e, no = n;
  if (ko >= 0 && ko < 3) fake_world::kLocal[ko].forward(e, n, eo, no);
  if (ko == kOther) eo += fake_world::kOtherShiftE, no += fake_world::kOtherShiftN;
  *Nout = no;
  *Eout = eo;
  *Hout = req_gh == 0 ? H + fake_world::kGeoidHeight : H;
  if (ghgt != nullptr) *ghgt = req_gh == 0 ? fake_world::kGeoidHeight : 0;
  return n > fake_world::kHorizonN ? -2 : 0;
}

}  // namespace

FAKE_EXPORT int gd_trans(const geo_lab* i_lab, const geo_lab* o_lab, double N, double E,
                         double H, double* Nout, double* Eout, double* Hout, double* ghgt,
                         int8_t req_gh, struct geoid_set* gh_set, const char*, FILE*) {
  ++fake_gd_trans_calls;
  return one_point(i_lab, o_lab, N, E, H, Nout, Eout, Hout, ghgt, req_gh, gh_set);
}

#ifdef FAKE_CORE_WITH_TRANS_N
extern "C" {
FAKE_VAR int fake_gd_trans_n_calls = 0;
FAKE_VAR long fake_gd_trans_n_points = 0;
}

namespace {
template <class T>
T* at(T* base, std::size_t stride, std::size_t k) {
  using Byte = std::conditional_t<std::is_const_v<T>, const char, char>;
  // Strides are in bytes, and 0 means packed values. With stride 24, k = 2 is byte 48, the double
  // at index 6.
  return reinterpret_cast<T*>(reinterpret_cast<Byte*>(base) + k * (stride ? stride : sizeof(T)));
}
}  // namespace

// The batch entry as the real core defines it, point by point over the same world.
FAKE_EXPORT int gd_trans_n(const geo_lab* i_lab, const geo_lab* o_lab, size_t count,
                           const double* N, size_t N_stride, const double* E, size_t E_stride,
                           const double* H, size_t H_stride, double* Nout, size_t Nout_stride,
                           double* Eout, size_t Eout_stride, double* Hout, size_t Hout_stride,
                           double* ghgt, size_t ghgt_stride, int32_t* status,
                           size_t status_stride, int8_t req_gh, struct geoid_set* gh_set,
                           const char*, FILE*) {
  // Points go straight to one_point, so a batch leaves fake_gd_trans_calls alone and tests can
  // tell which entry was used.
  ++fake_gd_trans_n_calls;
  if (N == nullptr || E == nullptr || Nout == nullptr || Eout == nullptr) return -5;
  int worst = 0;
  for (std::size_t k = 0; k < count; ++k) {
    ++fake_gd_trans_n_points;
    // Targets for absent height arrays; one_point writes through Hout without a null check.
    double h = 0, g = 0;
    const int st = one_point(i_lab, o_lab, *at(N, N_stride, k), *at(E, E_stride, k),
                             H != nullptr ? *at(H, H_stride, k) : 0, at(Nout, Nout_stride, k),
                             at(Eout, Eout_stride, k), Hout != nullptr ? at(Hout, Hout_stride, k) : &h,
                             ghgt != nullptr ? at(ghgt, ghgt_stride, k) : &g, req_gh, gh_set);
    if (status != nullptr) *at(status, status_stride, k) = st;
    // Codes are zero or negative, so the worst is the smallest: 0, -3, -2 gives -3. A failed point
    // does not stop the loop.
    if (st < worst) worst = st;
  }
  return worst;
}
#endif

FAKE_EXPORT int geoid_i(const char* name, int tab_type, geoid_set*, char*) {
  ++fake_geoid_i_calls;
  std::snprintf(fake_geoid_i_name, sizeof fake_geoid_i_name, "%s", name);
  fake_geoid_i_type = tab_type;
  return fake_geoid_i_result;
}

FAKE_EXPORT int geoid_c(geoid_set*, int, FILE*) {
  ++fake_geoid_c_calls;
  return 0;
}

#ifndef FAKE_CORE_WITHOUT_SETTABDIR
FAKE_EXPORT char* settabdir(const char* dir) {
  std::snprintf(fake_tabdir, sizeof fake_tabdir, "%s", dir != nullptr ? dir : "");
  return fake_tabdir;
}
#endif
