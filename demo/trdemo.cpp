// trdemo: runs seven fixed scenarios over the GEOXFLIB interface and prints what happens.
// It takes no arguments and reads no input. Each scenario initialises the wrapper itself and,
// where it reaches its end, terminates it again, so the run also exercises the wrapper's
// reference counting.
//
// The geoid tables are looked for in the wrapper's geoid folder: the setting GEOXF_GEOID_DIR,
// else the data folder the wrapper was built with (the empty folder text below asks for it).
#include <cstdio>

#include "geoxflib.h"
#include "platform/result_stream.hpp"
#include "platform/ticks.hpp"

namespace {

// What the scenarios print; the core library's own messages on standard output go to standard
// error instead.
FILE* g_out = stdout;

constexpr char kGeoidFolder[] = "";

// Unlike the later scenarios, this one gives up only when the library cannot be initialised. Other
// failures are printed and the next step still runs, with x, y and z reused by the calls
// throughout.
void survey() {
  if (GEOXF_InitLibrary() != GEOXF_OK) {
    std::fprintf(g_out, "Failed to initialise transformation library\n");
    return;
  }
  char version[256];
  GEOXF_GetVersionID(version, 256);
  std::fprintf(g_out, "%s\n", version);

  double x = 0.0, y = 0.0, z = 0.0;
  int status = 0;
  // Handles that are deliberately left to the wrapper's termination.
  GEOXF_HANDLE ed50 = GEOXF_CreateProjectionHandle("utm32_ed50");
  GEOXF_HANDLE euref = GEOXF_CreateProjectionHandle("utm32_euref89");
  GEOXF_TransformViaHandle(euref, ed50, 6154548, 518139, 0, &x, &y, &z, &status);

  if (GEOXF_Transform("s34s", "utm32_ed50", 97000, 130000, 0, &x, &y, &z) != 0)
    std::fprintf(g_out, "Transformation failed\n");
  else
    std::fprintf(g_out, "Output is %lf, %lf, %lf\n", x, y, z);
  // The second label carries its parameters in the same string, after the name and separated by
  // spaces, so a projection can be given without a name of its own.
  if (GEOXF_Transform("s34s", "itm_euref89 0sx 0m 150000sx 500000m 0.0996", 97000, 130000, 0, &x,
                      &y, &z) != 0)
    std::fprintf(g_out, "Transformation failed\n");
  else
    std::fprintf(g_out, "Output is %lf, %lf, %lf\n", x, y, z);

  // This pair is released by hand at the end of the function, unlike ed50 and euref above.
  GEOXF_HANDLE in = GEOXF_CreateProjectionHandle("utm32_ed50");
  GEOXF_HANDLE out = GEOXF_CreateProjectionHandle("geo_wgs84");
  if (!in || !out) {
    std::fprintf(g_out, "Failed to create projection handle\n");
  } else {
    // Five points, xi = 500000, 510000, 520000, 530000 and 540000; the bound 550000 is left out.
    // The steps are whole numbers that a double holds exactly, so no rounding can add or drop a
    // point.
    for (double xi = 500000; xi < 550000; xi += 10000) {
      if (GEOXF_TransformViaHandle(in, out, xi, 6200000, 0, &x, &y, &z, &status) != 0)
        std::fprintf(g_out, "Transformation failed with extended error message %d\n", status);
      else
        std::fprintf(g_out, "Transformed %lf %lf %lf to %lf %lf %lf\n", xi, 6200000.0, 0.0, x, y, z);
    }
  }

  // A failure here is only reported. The height pairs below are still tried and print their own
  // result, whereas the later scenarios return at this point.
  if (GEOXF_InitialiseGeoidLibrary(kGeoidFolder) != 0)
    std::fprintf(g_out, "Failed to initialize geoid library\n");

  static const char* const kHeightPairs[3][2] = {
      {"utm32Heuref89_h_dnn", "utm32Heuref89_h_dvr90"},
      {"utm32Heuref89_h_dnn", "utm33Heuref89_h_dvr90"},
      {"utm32Hed50_h_dnn", "geoEwgs84"},
  };
  // The same point, with height 10, goes through each pair, so the printed lines can be compared
  // with each other.
  for (const auto& pair : kHeightPairs) {
    if (GEOXF_Transform(pair[0], pair[1], 500000, 6300000, 10, &x, &y, &z) != 0)
      std::fprintf(g_out, "Transformation failed (check if geoid library has been installed)\n");
    else
      std::fprintf(g_out, "Output is %lf, %lf, %lf\n", x, y, z);
  }

  if (GEOXF_Transform("utm32Nwgs84", "geoEwgs84", 500000, 6500000, 10, &x, &y, &z) != 0)
    std::fprintf(g_out, "Transformation failed\n");
  else
    std::fprintf(g_out, "Output is %lf, %lf, %lf\n", x, y, z);
  // The way back of the call above: x, y and z go in by value and the same variables take the
  // results. A working round trip prints about 500000, 6500000, 10. After a failed first call the
  // input is whatever the variables then held.
  if (GEOXF_Transform("geoEwgs84", "utm32Nwgs84", x, y, z, &x, &y, &z) != 0)
    std::fprintf(g_out, "Transformation failed\n");
  else
    std::fprintf(g_out, "Output is %lf, %lf, %lf\n", x, y, z);

  GEOXF_ReleaseProjectionHandle(in);
  GEOXF_ReleaseProjectionHandle(out);
  GEOXF_TerminateLibrary();
}

// Times repeated calls that name their systems by text, so the cost of handling the labels on each
// call is part of the result. The version is asked for before the library is initialised here, the
// reverse of the order in survey().
void timing() {
  char version[256];
  GEOXF_GetVersionID(version, 256);
  std::fprintf(g_out, "%s\n", version);
  if (GEOXF_InitLibrary() != GEOXF_OK) {
    std::fprintf(g_out, "Failed to initialise transformation library\n");
    return;
  }
  // The clock starts after the initialisation, which is therefore not counted.
  const std::uint64_t start = gk::platform::tick_ms();
  double x = 0.0, y = 0.0, z = 0.0;
  // The first failure ends the loop, but the time line below is printed all the same and then
  // covers only the calls made so far.
  for (int i = 0; i < 100000; ++i) {
    if (GEOXF_Transform("s34s", "utm32_ed50", 97000, 130000, 0, &x, &y, &z) != 0) {
      std::fprintf(g_out, "Transformation failed\n");
      break;
    }
  }
  // The difference is narrowed to int to match %d, which holds for runs of up to 2147483647 ms, or
  // about 24 days.
  std::fprintf(g_out, "Completed in %d ms \n", static_cast<int>(gk::platform::tick_ms() - start));
  GEOXF_TerminateLibrary();
}

void single_point() {
  if (GEOXF_InitLibrary() != GEOXF_OK) {
    std::fprintf(g_out, "Failed to initialise transformation library\n");
    return;
  }
  double x = 0.0, y = 0.0, z = 0.0;
  if (GEOXF_Transform("s34s", "utm32_ed50", 97000, 130000, 0, &x, &y, &z) != 0)
    std::fprintf(g_out, "Transformation failed\n");
  else
    std::fprintf(g_out, "Output is %lf, %lf, %lf\n", x, y, z);
  GEOXF_TerminateLibrary();
}

// Asks for a handle to a name that is no coordinate system. The expected answer is a null handle,
// and then the blank line is all that gets printed.
void bad_label() {
  if (GEOXF_InitLibrary() != GEOXF_OK) {
    std::fprintf(g_out, "Failed to initialise transformation library\n");
    return;
  }
  GEOXF_HANDLE h = GEOXF_CreateProjectionHandle("helloworld");
  if (h) {
    std::fprintf(g_out, "Houston, we have a problem!\n");
    GEOXF_ReleaseProjectionHandle(h);
  }
  std::fprintf(g_out, "\n");
  GEOXF_TerminateLibrary();
}

// Moves points between two height systems through handles, at the same five eastings as the loop
// in survey().
void height_loop() {
  if (GEOXF_InitLibrary() != GEOXF_OK) {
    std::fprintf(g_out, "Failed to initialise transformation library\n");
    return;
  }
  if (GEOXF_InitialiseGeoidLibrary(kGeoidFolder) != 0) {
    std::fprintf(g_out, "Failed to initialize geoid library\n");
    return;
  }
  GEOXF_HANDLE in = GEOXF_CreateProjectionHandle("utm32Hed50_h_dnn");
  GEOXF_HANDLE out = GEOXF_CreateProjectionHandle("utm32Heuref89_h_dvr90");
  if (!in || !out) {
    std::fprintf(g_out, "Failed to create projection handle\n");
  } else {
    double x = 0.0, y = 0.0, z = 0.0;
    int status = 0;
    for (double xi = 500000; xi < 550000; xi += 10000) {
      if (GEOXF_TransformViaHandle(in, out, xi, 6200000, 0, &x, &y, &z, &status) != 0)
        std::fprintf(g_out, "Transformation failed with extended error message %d\n", status);
      else
        std::fprintf(g_out, "Transformed %lf %lf %lf to %lf %lf %lf\n", xi, 6200000.0, 0.0, x, y, z);
    }
  }
  GEOXF_ReleaseProjectionHandle(in);
  GEOXF_ReleaseProjectionHandle(out);
  GEOXF_TerminateLibrary();
}

// Each round starts from the result of the one before, so over 1000 round trips any error of the
// inverse adds up in x, y and z. Success prints nothing.
void back_and_forth() {
  if (GEOXF_InitLibrary() != GEOXF_OK) {
    std::fprintf(g_out, "Failed to initialise transformation library\n");
    return;
  }
  if (GEOXF_InitialiseGeoidLibrary(kGeoidFolder) != 0) {
    std::fprintf(g_out, "Failed to initialize geoid library\n");
    return;
  }
  double x = 200000, y = 200000, z = 100;
  for (int i = 0; i < 1000; ++i) {
    double u = 0.0, v = 0.0, w = 0.0;
    // The || runs the way back only when the way out succeeded, so u, v and w are never used as
    // input after a failed call.
    if (GEOXF_Transform("s34jH_h_dnn", "utm32Heuref89_h_dvr90", x, y, z, &u, &v, &w) != 0 ||
        GEOXF_Transform("utm32Heuref89_h_dvr90", "s34jH_h_dnn", u, v, w, &x, &y, &z) != 0) {
      std::fprintf(g_out, "Transformation failed\n");
      break;
    }
  }
  GEOXF_TerminateLibrary();
}

void danish_heights() {
  if (GEOXF_InitLibrary() != GEOXF_OK) {
    std::fprintf(g_out, "Failed to initialise transformation library\n");
    return;
  }
  if (GEOXF_InitialiseGeoidLibrary(kGeoidFolder) != 0) {
    std::fprintf(g_out, "Failed to initialize geoid library\n");
    return;
  }
  double x = 0.0, y = 0.0, z = 0.0;
  // (0, 0) lies outside both systems' domains: failure is the expected answer.
  if (GEOXF_Transform("s34j", "utm32_ed50", 0, 0, 0, &x, &y, &z) != 0)
    std::fprintf(g_out, "Transformation failed (OK)\n");
  else
    std::fprintf(g_out, "Output is %lf, %lf, %lf\n", x, y, z);
  // The same point with height labels on both sides, which is why the geoid library is set up
  // first. A failure is the expected answer here too.
  if (GEOXF_Transform("s34jH_h_dnn", "DK_utm32Heuref89_h_dvr90", 0, 0, 0, &x, &y, &z) != 0)
    std::fprintf(g_out, "Transformation failed (OK)\n");
  else
    std::fprintf(g_out, "Output is %lf, %lf, %lf\n", x, y, z);
  GEOXF_TerminateLibrary();
}

}  // namespace

int main() {
  // Must come before the first scenario, since they all print through g_out.
  g_out = gk::platform::take_result_stream();
  survey();
  timing();
  single_point();
  bad_label();
  height_loop();
  back_and_forth();
  danish_heights();
  // The exit code tells only whether the output could be flushed; a failed transformation shows in
  // the text and leaves it at 0.
  return std::fflush(g_out) == 0 ? 0 : 1;
}
