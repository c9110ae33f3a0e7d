// Process-wide state of the wrapper and the helpers its two halves share: the lifecycle
// (loading and binding the core) and the transformations (handles, geoids, workaround).
// Everything here is guarded by lock(); the functions with a _locked suffix expect it held.
#ifndef GK_WRAPPER_STATE_HPP
#define GK_WRAPPER_STATE_HPP

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "geokern.h"
#include "platform/loader.hpp"
#include "platform/lock.hpp"

namespace gk::wrapper {

// Entry points of the core, typed from the core's own declarations (never linked).
struct CoreEntryPoints {
  decltype(&::gd_trans) gd_trans = nullptr;
  decltype(&::conv_lab) conv_lab = nullptr;
  decltype(&::geoid_i) geoid_i = nullptr;
  decltype(&::geoid_c) geoid_c = nullptr;
  decltype(&::settabdir) settabdir = nullptr;
  // Optional: a release without it still loads; arrays then go point by point.
  decltype(&::gd_trans_n) gd_trans_n = nullptr;
};

constexpr int kMaxHandles = 24;
constexpr std::size_t kFolderSize = 260;

struct HandleEntry {
  std::unique_ptr<geo_lab> record;
  std::string label;
  int refs = 0;
};

// One affine map c0 + c1*u + c2*v.
struct Triple {
  double c0 = 0, c1 = 0, c2 = 0;
  double operator()(double u, double v) const { return c0 + c1 * u + c2 * v; }
};

// Coefficient set of one local system: UTM (E, N) to local (x, y) and back.
struct AffineSet {
  Triple fwd_x, fwd_y, inv_e, inv_n;
  bool usable = false;  // false when a reference point could not be transformed
};

constexpr int kLocalSystems = 3;

struct State {
  int init_count = 0;
  platform::ModuleHandle core = nullptr;
  CoreEntryPoints fn;

  std::array<HandleEntry, kMaxHandles> entries;
  int entry_count = 0;
  // Handed out beyond a full table; freed by their release or the final termination.
  std::vector<geo_lab*> unregistered;

  char geoid_folder[kFolderSize] = "";
  geoid_set geoids{};
  bool geoid_initialised = false;

  bool workaround_on = false;
  geo_lab* workaround_utm = nullptr;  // handle of "utm32_wgs84"
  std::array<AffineSet, kLocalSystems> affine;  // s34j, s34s, s45b
};

platform::RecursiveLock& lock();
State& state();

// Handle functions under the lock (also used by the lifecycle and the workaround).
geo_lab* create_handle_locked(const char* label);
void release_handle_locked(void* handle);
// Final-termination part of the transformation half: workaround off, every handle freed,
// geoid flag cleared.
void clear_transform_state_locked();

}  // namespace gk::wrapper

#endif
