// The wrapper's interface as a table of entry points, so a test can drive the wrapper linked
// into the program or a copy loaded at run time from a fixture directory (each copy has its
// own state and loads the core beside it). Also a prompt recorder with a scripted answer.
#ifndef GK_TESTS_WRAPPER_API_HPP
#define GK_TESTS_WRAPPER_API_HPP

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geoxflib.h"

struct WrapperApi {
  decltype(&GEOXF_GetVersionID) version;
  decltype(&GEOXF_InitLibrary) init;
  decltype(&GEOXF_InitLibrary2) init2;
  decltype(&GEOXF_TerminateLibrary) terminate;
  decltype(&GEOXF_CreateProjectionHandle) create;
  decltype(&GEOXF_ReleaseProjectionHandle) release;
  decltype(&GEOXF_TransformViaHandle) via;
  decltype(&GEOXF_Transform) transform;
  decltype(&GEOXF_InitialiseGeoidLibrary) geoid;
  decltype(&GEOXF_EnableHorizonWorkaround) horizon;
  decltype(&GEOXF_SetPromptHandler) prompts;
  decltype(&GEOXF_TransformArrayViaHandle) via_n;
};

inline WrapperApi linked_wrapper() {
  return {GEOXF_GetVersionID,           GEOXF_InitLibrary,
          GEOXF_InitLibrary2,           GEOXF_TerminateLibrary,
          GEOXF_CreateProjectionHandle, GEOXF_ReleaseProjectionHandle,
          GEOXF_TransformViaHandle,     GEOXF_Transform,
          GEOXF_InitialiseGeoidLibrary, GEOXF_EnableHorizonWorkaround,
          GEOXF_SetPromptHandler,       GEOXF_TransformArrayViaHandle};
}

template <class Fn>
void bind(void* module, const char* name, Fn& slot) {
  slot = reinterpret_cast<Fn>(dlsym(module, name));
  ASSERT_NE(slot, nullptr) << name;
}

// A copy of the wrapper loaded from a fixture directory (it stays loaded: the wrapper is
// never unloaded from a process).
inline WrapperApi fixture_wrapper(const std::string& subdir,
                                  const char* file = "libGEOXFLIB.so") {
  const std::string path = std::string(GEOXF_TEST_FIXTURES) + "/" + subdir + "/" + file;
  WrapperApi api{};
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  EXPECT_NE(module, nullptr) << dlerror();
  if (module == nullptr) return api;
  bind(module, "GEOXF_GetVersionID", api.version);
  bind(module, "GEOXF_InitLibrary", api.init);
  bind(module, "GEOXF_InitLibrary2", api.init2);
  bind(module, "GEOXF_TerminateLibrary", api.terminate);
  bind(module, "GEOXF_CreateProjectionHandle", api.create);
  bind(module, "GEOXF_ReleaseProjectionHandle", api.release);
  bind(module, "GEOXF_TransformViaHandle", api.via);
  bind(module, "GEOXF_Transform", api.transform);
  bind(module, "GEOXF_InitialiseGeoidLibrary", api.geoid);
  bind(module, "GEOXF_EnableHorizonWorkaround", api.horizon);
  bind(module, "GEOXF_SetPromptHandler", api.prompts);
  bind(module, "GEOXF_TransformArrayViaHandle", api.via_n);
  return api;
}

// True while the shared library at path is loaded in this process.
inline bool is_loaded(const std::string& path) {
  void* m = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (m == nullptr) return false;
  dlclose(m);
  return true;
}

struct PromptLog {
  struct Entry {
    std::string caption, text;
    int buttons;
  };
  std::vector<Entry> shown;
  int answer = GEOXF_ANSWER_CANCEL;

  static int handle(void* context, const char* caption, const char* text, int buttons) {
    auto* log = static_cast<PromptLog*>(context);
    log->shown.push_back({caption, text, buttons});
    return log->answer;
  }
};

#endif
