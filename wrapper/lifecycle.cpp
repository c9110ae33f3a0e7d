// Wrapper lifecycle: reference-counted initialisation that loads the core by file name and
// binds its five entry points (and the optional batch one), the size check of the loaded file,
// termination, the version.
#include <cstdio>
#include <cstring>

#include "geoxflib.h"
#include "platform/fault_guard.hpp"
#include "platform/prompt.hpp"
#include "wrapper/core_release.hpp"
#include "wrapper/wrapper_state.hpp"

namespace gk::wrapper {
namespace {

constexpr char kCoreFile[] = "libGeoKern.so";
// The wrapper looks beside itself for the core only under this, its build name.
constexpr char kBuildName[] = "libGEOXFLIB.so";
constexpr char kVersion[] = "GEOXFLIB 2.0 B15X (DLL)";
// Bounds of the wrapper's own file name and the core path built from it, and of the file
// name measured by the validation (NUL included).
constexpr std::size_t kOwnPathSize = 260;
constexpr std::size_t kMeasuredNameSize = 1024;

constexpr char kFailCaption[] = "Failed to initialise transformation library";
constexpr char kDeclinedText[] = "Incorrect libGeoKern.so creation date or file size.";
constexpr char kNotLoadedText[] =
    "Could not to load VOK Transformation DLL (libGeoKern.so). GetLastError returned %d. "
    "Please check if libGeoKern.so is installed.";
constexpr char kValidationCaption[] = "libGeoKern.so version validation failed.";
constexpr char kValidationText[] =
    "%s: \nExpected file size: %d bytes, creation date: %d, creation month: %d, creation "
    "year: %d. Use anyway?";

// Created when the wrapper is loaded and never destroyed: a thread may still call in while
// the process exits.
platform::RecursiveLock* const g_lock = new platform::RecursiveLock;
State g_state;

long measure_file(const char* name) {
  FILE* f = name[0] != '\0' ? std::fopen(name, "rb") : nullptr;
  if (f == nullptr) return 0;
  long size = 0;
  if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  std::fclose(f);
  return size < 0 ? 0 : size;
}

// True when the file behind module is the core this wrapper was built with, or the user
// accepts it anyway.
bool validate(platform::ModuleHandle module) {
  char name[kMeasuredNameSize];
  platform::module_file_name(module, name, sizeof name);
  if (measure_file(name) == kExpectedCoreSize) return true;
  char text[kMeasuredNameSize + sizeof kValidationText + 64];
  std::snprintf(text, sizeof text, kValidationText, name, static_cast<int>(kExpectedCoreSize),
                kExpectedCoreDay, kExpectedCoreMonth, kExpectedCoreYear);
  return platform::prompt(kValidationCaption, text, platform::PromptButtons::ok_cancel) ==
         platform::PromptAnswer::ok;
}

// One load attempt: the module, or null when it did not load or was declined.
platform::ModuleHandle attempt(const char* file, bool& declined) {
  platform::ModuleHandle module = platform::load_module(file);
  if (module == nullptr) return nullptr;
  declined = !validate(module);
  if (!declined) return module;
  platform::unload_module(module);
  return nullptr;
}

// The core path beside the wrapper's own file, when the wrapper runs under its build name.
// (The address names this module: a local object, never an export another copy could own.)
bool path_beside_wrapper(char* path, std::size_t size) {
  char own[kOwnPathSize];
  if (!platform::module_file_name_of(&g_state, own, sizeof own))
    return false;
  char* slash = std::strrchr(own, '/');
  if (slash == nullptr || std::strcmp(slash + 1, kBuildName) != 0) return false;
  slash[1] = '\0';
  // A path that would not fit is not tried (never a cut one).
  return std::snprintf(path, size, "%s%s", own, kCoreFile) < static_cast<int>(size);
}

template <class Fn>
bool bind(platform::ModuleHandle module, const char* name, Fn& slot) {
  slot = reinterpret_cast<Fn>(platform::module_symbol(module, name));
  return slot != nullptr;
}

int init_locked() {
  State& s = g_state;
  if (s.init_count > 0) {
    ++s.init_count;
    return GEOXF_OK;
  }
  bool declined = false;  // the last validation that ran was declined
  platform::ModuleHandle module = attempt(kCoreFile, declined);
  if (module == nullptr) {
    char path[kOwnPathSize];
    if (path_beside_wrapper(path, sizeof path)) module = attempt(path, declined);
  }
  if (module == nullptr) {
    char text[sizeof kNotLoadedText + 32];
    if (declined)
      std::snprintf(text, sizeof text, "%s", kDeclinedText);
    else
      std::snprintf(text, sizeof text, kNotLoadedText, platform::last_error_code());
    platform::prompt(kFailCaption, text, platform::PromptButtons::ok);
    return GEOXF_INIT_FAILED;
  }
  CoreEntryPoints fn;
  if (!bind(module, "gd_trans", fn.gd_trans) || !bind(module, "conv_lab", fn.conv_lab) ||
      !bind(module, "geoid_i", fn.geoid_i) || !bind(module, "geoid_c", fn.geoid_c) ||
      !bind(module, "settabdir", fn.settabdir)) {
    platform::unload_module(module);
    return GEOXF_INIT_FAILED;
  }
  bind(module, "gd_trans_n", fn.gd_trans_n);
  s.core = module;
  s.fn = fn;
  s.init_count = 1;
  return GEOXF_OK;
}

void terminate_locked() {
  State& s = g_state;
  if (s.init_count == 0) return;
  if (s.init_count >= 2) {
    --s.init_count;
    return;
  }
  if (s.geoid_initialised && s.fn.geoid_c != nullptr) {
    auto close = s.fn.geoid_c;
    platform::guarded([&] { close(&s.geoids, 0, nullptr); });
  }
  s.geoids = geoid_set{};
  platform::unload_module(s.core);
  s.core = nullptr;
  s.fn = CoreEntryPoints{};
  s.init_count = 0;
  clear_transform_state_locked();
}

}  // namespace

platform::RecursiveLock& lock() { return *g_lock; }
State& state() { return g_state; }

}  // namespace gk::wrapper

using gk::wrapper::lock;

extern "C" GEOXF_API char* GEOXF_GetVersionID(char* buffer, int length) {
  if (buffer != nullptr && length > 0)
    std::strncpy(buffer, gk::wrapper::kVersion, static_cast<std::size_t>(length));
  return buffer;
}

namespace {

int init_library() {
  std::lock_guard<gk::platform::RecursiveLock> hold(lock());
  try {
    return gk::wrapper::init_locked();
  } catch (...) {
    return GEOXF_INIT_FAILED;
  }
}

}  // namespace

extern "C" GEOXF_API int GEOXF_InitLibrary(void) { return init_library(); }

extern "C" GEOXF_API int GEOXF_InitLibrary2(void) { return init_library(); }

extern "C" GEOXF_API void GEOXF_TerminateLibrary(void) {
  std::lock_guard<gk::platform::RecursiveLock> hold(lock());
  gk::wrapper::terminate_locked();
}

namespace {

struct PromptForward {
  GEOXF_PromptHandler handler;
  void* context;
};
PromptForward g_forward{};

gk::platform::PromptAnswer forward_prompt(void* context, const char* caption, const char* text,
                                          gk::platform::PromptButtons buttons) {
  const auto* f = static_cast<const PromptForward*>(context);
  const int answer =
      f->handler(f->context, caption, text,
                 buttons == gk::platform::PromptButtons::ok ? GEOXF_PROMPT_OK : GEOXF_PROMPT_OK_CANCEL);
  return answer == GEOXF_ANSWER_OK ? gk::platform::PromptAnswer::ok
                                   : gk::platform::PromptAnswer::cancel;
}

}  // namespace

extern "C" GEOXF_API void GEOXF_SetPromptHandler(GEOXF_PromptHandler handler, void* context) {
  // Prompts are shown under the wrapper lock, so changing the forward under it never races one.
  std::lock_guard<gk::platform::RecursiveLock> hold(lock());
  g_forward = PromptForward{handler, context};
  gk::platform::set_prompt_handler(handler != nullptr ? forward_prompt : nullptr, &g_forward);
}
