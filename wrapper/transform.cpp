// Transformations through the wrapper: projection handles (parsed labels cached by their text
// in a table of 24), one-point transformation through the core's gd_trans and arrays through
// its gd_trans_n (point by point without it), both under the fault guard, the geoid tables,
// and the horizon workaround for the Danish local systems.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

#include <strings.h>

#include "geoxflib.h"
#include "platform/fault_guard.hpp"
#include "platform/install_dir.hpp"
#include "wrapper/wrapper_state.hpp"

#ifndef GEOXF_DEFAULT_GEOID_DIR
#define GEOXF_DEFAULT_GEOID_DIR "data"
#endif
// The installed data seen from the installed wrapper's folder.
#ifndef GEOXF_DATA_FROM_LIB
#define GEOXF_DATA_FROM_LIB "../share/geokern"
#endif

namespace gk::wrapper {
namespace {

using Hold = std::lock_guard<platform::RecursiveLock>;

constexpr char kWorkaroundLabel[] = "utm32_wgs84";
constexpr const char* kLocalNames[kLocalSystems] = {"s34j", "s34s", "s45b"};
// Reference points of the fits, "utm32_wgs84" (E, N), per local system.
constexpr double kReference[kLocalSystems][3][2] = {
    {{432669, 6032169}, {665123, 6032169}, {548896, 6412495}},
    {{612490, 6038685}, {742667, 6038685}, {677578.5, 6251384}},
    {{850731, 6092551}, {897921, 6092551}, {874326, 6160489}},
};

int find_entry(const State& s, const void* handle) {
  for (int i = 0; i < s.entry_count; ++i)
    if (s.entries[i].record.get() == handle) return i;
  return -1;
}

// Index of the local system of a handle (s34j, s34s, s45b), or -1.
int local_system(const State& s, const void* handle) {
  const int i = find_entry(s, handle);
  if (i < 0) return -1;
  for (int k = 0; k < kLocalSystems; ++k)
    if (strcasecmp(s.entries[i].label.c_str(), kLocalNames[k]) == 0) return k;
  return -1;
}

// Least-squares plane t = c0 + c1*u + c2*v over three points (exact for three). False when
// the points give no plane (collinear or not finite).
bool fit(const double u[3], const double v[3], const double t[3], Triple& out) {
  const double mu = (u[0] + u[1] + u[2]) / 3, mv = (v[0] + v[1] + v[2]) / 3,
               mt = (t[0] + t[1] + t[2]) / 3;
  double suu = 0, svv = 0, suv = 0, sut = 0, svt = 0;
  for (int i = 0; i < 3; ++i) {
    const double du = u[i] - mu, dv = v[i] - mv, dt = t[i] - mt;
    suu += du * du;
    svv += dv * dv;
    suv += du * dv;
    sut += du * dt;
    svt += dv * dt;
  }
  const double d = suu * svv - suv * suv;
  if (!(d != 0) || !std::isfinite(d)) return false;
  out.c1 = (svv * sut - suv * svt) / d;
  out.c2 = (suu * svt - suv * sut) / d;
  out.c0 = mt - out.c1 * mu - out.c2 * mv;
  return std::isfinite(out.c0) && std::isfinite(out.c1) && std::isfinite(out.c2);
}

int transform_locked(void* in, void* out, double x, double y, double z, double* x_out,
                     double* y_out, double* z_out, int* status);
int transform_labels(const char* in_label, const char* out_label, double x, double y, double z,
                     double* x_out, double* y_out, double* z_out);
int deliver_locked(void* in, void* out, double x, double y, int st, double n, double e,
                   double h, double* x_out, double* y_out, double* z_out, int* status);

// The horizon fallback: (x, y) from in to out through the fitted maps. True on success.
bool fallback_locked(void* in, void* out, double x, double y, double* x_out, double* y_out) {
  State& s = state();
  void* utm = s.workaround_utm;
  const int li = local_system(s, in), lo = local_system(s, out);
  if (li < 0 && lo < 0) return false;
  if (li >= 0 && out == utm && utm != nullptr) {
    const AffineSet& a = s.affine[li];
    if (!a.usable) return false;
    *x_out = a.inv_e(x, y);
    *y_out = a.inv_n(x, y);
    return true;
  }
  if (lo >= 0 && in == utm && utm != nullptr) {
    const AffineSet& a = s.affine[lo];
    if (!a.usable) return false;
    *x_out = a.fwd_x(x, y);
    *y_out = a.fwd_y(x, y);
    return true;
  }
  double e = 0, n = 0, h = 0;
  int st = 0;
  if (transform_locked(in, utm, x, y, 0, &e, &n, &h, &st) != GEOXF_OK) return false;
  double xo = 0, yo = 0;
  if (transform_locked(utm, out, e, n, 0, &xo, &yo, &h, &st) != GEOXF_OK) return false;
  *x_out = xo;
  *y_out = yo;
  return true;
}

int transform_locked(void* in, void* out, double x, double y, double z, double* x_out,
                     double* y_out, double* z_out, int* status) {
  State& s = state();
  const auto gd_trans = s.fn.gd_trans;
  // Without the core or a record there is nothing to call: the same answer as a fault.
  if (gd_trans == nullptr || in == nullptr || out == nullptr) return GEOXF_CORE_FAULT;
  // Start from the caller's values: what the core leaves unwritten stays as it was.
  double n_out = y_out != nullptr ? *y_out : 0, e_out = x_out != nullptr ? *x_out : 0,
         h_out = z_out != nullptr ? *z_out : 0, geoid_height = 0;
  int st = 0;
  const int8_t req_gh = s.geoid_initialised ? 0 : -1;
  const auto* i_lab = static_cast<const geo_lab*>(in);
  const auto* o_lab = static_cast<const geo_lab*>(out);
  geoid_set* set = &s.geoids;
  // Core order (N, E, H); the wrapper's is (x = E, y = N, z = H).
  const auto run = [&] {
    st = gd_trans(i_lab, o_lab, y, x, z, &n_out, &e_out, &h_out, &geoid_height, req_gh, set,
                  nullptr, nullptr);
  };
  if (platform::guarded(run) != platform::GuardResult::ok) return GEOXF_CORE_FAULT;
  return deliver_locked(in, out, x, y, st, n_out, e_out, h_out, x_out, y_out, z_out, status);
}

// The second half of a point the core has transformed without a fault (status st, result
// n, e, h), shared by the one-point and the array call so that both answer alike: the outputs,
// the status, the horizon fallback and the result code.
int deliver_locked(void* in, void* out, double x, double y, int st, double n, double e,
                   double h, double* x_out, double* y_out, double* z_out, int* status) {
  if (x_out != nullptr) *x_out = e;
  if (y_out != nullptr) *y_out = n;
  if (z_out != nullptr) *z_out = h;
  if (status != nullptr) *status = st;
  if (state().workaround_on && (st == -2 || st == -3)) {
    double xo = 0, yo = 0;
    if (!fallback_locked(in, out, x, y, &xo, &yo)) return GEOXF_TRANSFORM_FAILED;
    if (x_out != nullptr) *x_out = xo;
    if (y_out != nullptr) *y_out = yo;
    if (z_out != nullptr) *z_out = 0;
    if (status != nullptr) *status = -2;
    return GEOXF_OK;
  }
  return st <= -3 ? GEOXF_TRANSFORM_FAILED : GEOXF_OK;
}

// Points per call of the core's batch entry: its own block size, so the scratch below stays on
// the stack and in the first-level cache.
constexpr int kChunk = 256;

int transform_array_locked(void* in, void* out, int count, const double* x, const double* y,
                           const double* z, double* x_out, double* y_out, double* z_out,
                           int* status, int* results) {
  if (count < 0 || (count > 0 && (x == nullptr || y == nullptr))) return GEOXF_BAD_ARGUMENT;
  State& s = state();
  int worst = GEOXF_OK;
  const auto note = [&](int k, int r) {
    if (results != nullptr) results[k] = r;
    if (r > worst) worst = r;
  };
  // Point k alone, exactly as the one-point call.
  const auto one = [&](int k) {
    note(k, transform_locked(in, out, x[k], y[k], z != nullptr ? z[k] : 0,
                             x_out != nullptr ? &x_out[k] : nullptr,
                             y_out != nullptr ? &y_out[k] : nullptr,
                             z_out != nullptr ? &z_out[k] : nullptr,
                             status != nullptr ? &status[k] : nullptr));
  };
  const auto gd_trans_n = s.fn.gd_trans_n;
  if (gd_trans_n == nullptr || s.fn.gd_trans == nullptr || in == nullptr || out == nullptr) {
    for (int k = 0; k < count; ++k) one(k);
    return worst;
  }
  const int8_t req_gh = s.geoid_initialised ? 0 : -1;
  const auto* i_lab = static_cast<const geo_lab*>(in);
  const auto* o_lab = static_cast<const geo_lab*>(out);
  geoid_set* set = &s.geoids;
  for (int first = 0; first < count; first += kChunk) {
    const int m = count - first < kChunk ? count - first : kChunk;
    // The core writes into scratch that starts from the caller's values (what it leaves
    // unwritten stays as it was), and the caller's arrays get them only when no fault came.
    double n_out[kChunk], e_out[kChunk], h_out[kChunk];
    int32_t st[kChunk];
    for (int j = 0; j < m; ++j) {
      n_out[j] = y_out != nullptr ? y_out[first + j] : 0;
      e_out[j] = x_out != nullptr ? x_out[first + j] : 0;
      h_out[j] = z_out != nullptr ? z_out[first + j] : 0;
      st[j] = 0;
    }
    // Core order (N, E, H): y, x, z as they are, no copy.
    const auto run = [&] {
      gd_trans_n(i_lab, o_lab, static_cast<std::size_t>(m), y + first, 0, x + first, 0,
                 z != nullptr ? z + first : nullptr, 0, n_out, 0, e_out, 0, h_out, 0, nullptr,
                 0, st, 0, req_gh, set, nullptr, nullptr);
    };
    if (platform::guarded(run) != platform::GuardResult::ok) {
      // A fault ends the block at a point nobody knows: each point of it is done again alone,
      // so that only the points that fault by themselves get the fault's answer.
      for (int j = 0; j < m; ++j) one(first + j);
      continue;
    }
    for (int j = 0; j < m; ++j) {
      const int k = first + j;
      note(k, deliver_locked(in, out, x[k], y[k], st[j], n_out[j], e_out[j], h_out[j],
                             x_out != nullptr ? &x_out[k] : nullptr,
                             y_out != nullptr ? &y_out[k] : nullptr,
                             z_out != nullptr ? &z_out[k] : nullptr,
                             status != nullptr ? &status[k] : nullptr));
    }
  }
  return worst;
}

void workaround_on_locked() {
  State& s = state();
  s.workaround_utm = create_handle_locked(kWorkaroundLabel);
  for (int k = 0; k < kLocalSystems; ++k) {
    double e[3], n[3], lx[3], ly[3];
    bool transformed = true;
    for (int i = 0; i < 3; ++i) {
      e[i] = kReference[k][i][0];
      n[i] = kReference[k][i][1];
      double h = 0;
      lx[i] = ly[i] = NAN;
      transformed = transform_labels(kWorkaroundLabel, kLocalNames[k], e[i], n[i], 0, &lx[i],
                                    &ly[i], &h) == GEOXF_OK && transformed;
    }
    AffineSet& a = s.affine[k];
    // A reference point the core could not transform would give a map made of whatever the
    // outputs held; such a system gets no fallback.
    a.usable = transformed && fit(e, n, lx, a.fwd_x) && fit(e, n, ly, a.fwd_y) &&
               fit(lx, ly, e, a.inv_e) && fit(lx, ly, n, a.inv_n);
  }
  s.workaround_on = true;
}

// Every exported function calls these internal forms, never another export, which a copy of
// the wrapper loaded earlier in the process would own.
int transform_labels(const char* in_label, const char* out_label, double x, double y, double z,
                     double* x_out, double* y_out, double* z_out) {
  Hold hold(lock());
  geo_lab* in = create_handle_locked(in_label);
  if (in == nullptr) return GEOXF_BAD_LABEL;
  geo_lab* out = create_handle_locked(out_label);
  if (out == nullptr) {
    release_handle_locked(in);
    return GEOXF_BAD_LABEL;
  }
  int status = 0;
  const int r = transform_locked(in, out, x, y, z, x_out, y_out, z_out, &status);
  release_handle_locked(in);
  release_handle_locked(out);
  return r;
}

void workaround_off_locked() {
  State& s = state();
  release_handle_locked(s.workaround_utm);
  s.workaround_utm = nullptr;
  s.affine = {};
  s.workaround_on = false;
}

}  // namespace

geo_lab* create_handle_locked(const char* label) {
  State& s = state();
  if (label == nullptr) return nullptr;
  for (int i = 0; i < s.entry_count; ++i) {
    HandleEntry& entry = s.entries[i];
    if (entry.label == label) {
      ++entry.refs;
      return entry.record.get();
    }
  }
  const auto conv_lab = s.fn.conv_lab;
  if (conv_lab == nullptr || conv_lab_is_operation(label)) return nullptr;
  std::unique_ptr<geo_lab> record(new (std::nothrow) geo_lab{});
  if (record == nullptr) return nullptr;
  int kind = 0;
  geo_lab* raw = record.get();
  const auto run = [&] { kind = conv_lab(label, raw, ""); };
  if (platform::guarded(run) != platform::GuardResult::ok || kind == 0 || kind == -1)
    return nullptr;

  HandleEntry* slot = nullptr;
  if (s.entry_count < kMaxHandles) {
    slot = &s.entries[s.entry_count++];
  } else {
    for (int i = 0; i < kMaxHandles && slot == nullptr; ++i)
      if (s.entries[i].refs == 0) slot = &s.entries[i];
  }
  if (slot == nullptr) {
    s.unregistered.push_back(record.get());
    return record.release();
  }
  slot->record = std::move(record);
  slot->label = label;
  slot->refs = 1;
  return slot->record.get();
}

void release_handle_locked(void* handle) {
  State& s = state();
  if (handle == nullptr) return;
  if (const int i = find_entry(s, handle); i >= 0) {
    HandleEntry& entry = s.entries[i];
    entry.refs = entry.refs > 1 ? entry.refs - 1 : 0;
    return;
  }
  // Only a record this wrapper handed out unregistered is freed; any other pointer (one
  // freed already, or never a handle) is left alone.
  for (auto it = s.unregistered.begin(); it != s.unregistered.end(); ++it) {
    if (*it == handle) {
      delete *it;
      s.unregistered.erase(it);
      return;
    }
  }
}

void clear_transform_state_locked() {
  State& s = state();
  workaround_off_locked();
  for (HandleEntry& entry : s.entries) entry = HandleEntry{};
  s.entry_count = 0;
  for (geo_lab* record : s.unregistered) delete record;
  s.unregistered.clear();
  s.geoid_initialised = false;
}

}  // namespace gk::wrapper

using gk::wrapper::Hold;
using gk::wrapper::lock;
using gk::wrapper::state;

extern "C" GEOXF_API GEOXF_HANDLE GEOXF_CreateProjectionHandle(const char* label) {
  Hold hold(lock());
  try {
    return gk::wrapper::create_handle_locked(label);
  } catch (...) {
    return nullptr;
  }
}

extern "C" GEOXF_API void GEOXF_ReleaseProjectionHandle(GEOXF_HANDLE handle) {
  Hold hold(lock());
  gk::wrapper::release_handle_locked(handle);
}

extern "C" GEOXF_API int GEOXF_TransformViaHandle(GEOXF_HANDLE in, GEOXF_HANDLE out, double x,
                                                  double y, double z, double* x_out,
                                                  double* y_out, double* z_out, int* status) {
  Hold hold(lock());
  return gk::wrapper::transform_locked(in, out, x, y, z, x_out, y_out, z_out, status);
}

extern "C" GEOXF_API int GEOXF_TransformArrayViaHandle(GEOXF_HANDLE in, GEOXF_HANDLE out,
                                                       int count, const double* x,
                                                       const double* y, const double* z,
                                                       double* x_out, double* y_out,
                                                       double* z_out, int* status, int* results) {
  Hold hold(lock());
  return gk::wrapper::transform_array_locked(in, out, count, x, y, z, x_out, y_out, z_out, status,
                                             results);
}

extern "C" GEOXF_API int GEOXF_Transform(const char* in_label, const char* out_label, double x,
                                         double y, double z, double* x_out, double* y_out,
                                         double* z_out) {
  try {
    return gk::wrapper::transform_labels(in_label, out_label, x, y, z, x_out, y_out, z_out);
  } catch (...) {
    return GEOXF_BAD_LABEL;  // no handle could be made (out of memory)
  }
}

extern "C" GEOXF_API int GEOXF_InitialiseGeoidLibrary(const char* folder) {
  Hold hold(lock());
  gk::wrapper::State& s = state();
  if (s.geoid_initialised) return GEOXF_GEOID_ALREADY;
  // An installed wrapper defaults to the data installed beside it, a built one to the data
  // it was built with.
  char installed[gk::wrapper::kFolderSize];
  if (folder == nullptr || folder[0] == '\0') {
    const char* setting = std::getenv("GEOXF_GEOID_DIR");
    static const char* const kInstalled[] = {GEOXF_DATA_FROM_LIB, nullptr};
    if (setting != nullptr && setting[0] != '\0')
      folder = setting;
    else if (gk::platform::data_dir_of(&s, kInstalled, "def_grs.txt", installed, sizeof installed))
      folder = installed;
    else
      folder = GEOXF_DEFAULT_GEOID_DIR;
  }
  // The core's table directory is a prefix of file names, so it needs its final separator.
  const std::size_t n = std::strlen(folder);
  const bool add_slash = folder[n - 1] != '/';
  if (n + (add_slash ? 1 : 0) >= gk::wrapper::kFolderSize) return GEOXF_GEOID_FAILED;
  std::memcpy(s.geoid_folder, folder, n);
  if (add_slash) s.geoid_folder[n] = '/';
  s.geoid_folder[n + (add_slash ? 1 : 0)] = '\0';

  const auto settabdir = s.fn.settabdir;
  const auto geoid_i = s.fn.geoid_i;
  if (settabdir == nullptr || geoid_i == nullptr) return GEOXF_GEOID_FAILED;
  int opened = -1;
  const auto run = [&] {
    settabdir(s.geoid_folder);
    opened = geoid_i("STD", GEOID, &s.geoids, nullptr);
  };
  if (gk::platform::guarded(run) != gk::platform::GuardResult::ok || opened < 0)
    return GEOXF_GEOID_FAILED;
  s.geoid_initialised = true;
  return GEOXF_OK;
}

extern "C" GEOXF_API void GEOXF_EnableHorizonWorkaround(int enable) {
  Hold hold(lock());
  gk::wrapper::State& s = state();
  try {
    // Handles and fits exist only while the core is loaded.
    if (enable != 0 && !s.workaround_on && s.init_count > 0)
      gk::wrapper::workaround_on_locked();
    else if (enable == 0 && s.workaround_on)
      gk::wrapper::workaround_off_locked();
  } catch (...) {
  }
}
