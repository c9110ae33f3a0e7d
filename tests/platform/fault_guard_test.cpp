// Fault guard: real processor faults (a write to a page without access, a read beyond the end
// of a mapped file) and sent signals inside a guarded call become results; faults outside any
// guard still reach the handler installed before the guard's, or the default action.
#include "platform/fault_guard.hpp"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using gk::platform::guarded;
using gk::platform::GuardResult;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// A page that faults on every access.
struct NoAccessPage {
  void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ~NoAccessPage() { munmap(page, 4096); }
  void write() const { *static_cast<volatile int*>(page) = 1; }
};

TEST(FaultGuard, CallWithoutFaultRunsToTheEnd) {
  int value = 0;
  EXPECT_EQ(guarded([&] { value = 42; }), GuardResult::ok);
  EXPECT_EQ(value, 42);
}

TEST(FaultGuard, SegmentationFaultBecomesAResultAndStopsTheCall) {
  NoAccessPage p;
  ASSERT_NE(p.page, MAP_FAILED);
  bool after = false;
  EXPECT_EQ(guarded([&] {
              p.write();
              after = true;
            }),
            GuardResult::fault);
  EXPECT_FALSE(after);
  EXPECT_EQ(gk::platform::last_fault_signal(), SIGSEGV);
}

TEST(FaultGuard, BusErrorFromAMappingBeyondTheFileBecomesAResult) {
  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  void* m = mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fileno(f), 0);  // file is empty
  ASSERT_NE(m, MAP_FAILED);
  int read = 0;
  EXPECT_EQ(guarded([&] { read = *static_cast<volatile const int*>(m); }), GuardResult::fault);
  EXPECT_EQ(gk::platform::last_fault_signal(), SIGBUS);
  munmap(m, 4096);
  std::fclose(f);
}

TEST(FaultGuard, EachGuardedSignalIsCaught) {
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) {
    EXPECT_EQ(guarded([&] { raise(sig); }), GuardResult::fault) << sig;
    EXPECT_EQ(gk::platform::last_fault_signal(), sig);
  }
}

TEST(FaultGuard, RepeatedFaultsAreEachCaught) {
  // The signal is unblocked again after each jump back, or the second fault would kill us.
  NoAccessPage p;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(guarded([&] { p.write(); }), GuardResult::fault) << i;
}

TEST(FaultGuard, ExceptionBecomesAResult) {
  EXPECT_EQ(guarded([] { throw std::runtime_error("core"); }), GuardResult::exception);
}

TEST(FaultGuard, NestedGuardsCatchAtTheInnermost) {
  NoAccessPage p;
  GuardResult inner = GuardResult::ok;
  bool outer_went_on = false;
  const GuardResult outer = guarded([&] {
    inner = guarded([&] { p.write(); });
    outer_went_on = true;
  });
  EXPECT_EQ(inner, GuardResult::fault);
  EXPECT_TRUE(outer_went_on);
  EXPECT_EQ(outer, GuardResult::ok);
  // And after the inner guard is gone, a fault goes to the outer one.
  EXPECT_EQ(guarded([&] {
              EXPECT_EQ(guarded([] {}), GuardResult::ok);
              p.write();
            }),
            GuardResult::fault);
}

TEST(FaultGuard, ThreadsFaultingAtOnceEachGetTheirOwnResult) {
  NoAccessPage p;
  constexpr int kThreads = 8;
  std::vector<GuardResult> results(kThreads, GuardResult::ok);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        const bool fault = (i + t) % 2 == 0;
        const GuardResult r = guarded([&] {
          if (fault) p.write();
        });
        if (r != (fault ? GuardResult::fault : GuardResult::ok)) results[t] = GuardResult::exception;
      }
    });
  for (auto& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(results[t], GuardResult::ok) << t;
}

// The handler of the test program that was there before the guard's.
void exit_42(int) { _exit(42); }

// Death tests re-run this program for the one test, so the guard's handler is installed
// afresh over what the test set up.
void fresh_process_death_tests() {
#ifdef GTEST_FLAG_SET
  GTEST_FLAG_SET(death_test_style, "threadsafe");
#else
  testing::FLAGS_gtest_death_test_style = "threadsafe";
#endif
}

TEST(FaultGuardDeathTest, FaultOutsideAGuardGoesToThePreviousHandler) {
  fresh_process_death_tests();
  EXPECT_EXIT(
      {
        struct sigaction mine {};
        mine.sa_handler = exit_42;
        sigemptyset(&mine.sa_mask);
        sigaction(SIGSEGV, &mine, nullptr);
        guarded([] {});  // installs the guard's handler over ours
        NoAccessPage p;
        p.write();
        _exit(0);
      },
      testing::ExitedWithCode(42), "");
}

TEST(FaultGuardDeathTest, FaultOutsideAGuardWithoutPreviousHandlerEndsTheProcess) {
  if (kSanitized) GTEST_SKIP() << "the sanitizer's own handler is the previous one here";
  fresh_process_death_tests();
  EXPECT_EXIT(
      {
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        sigemptyset(&dfl.sa_mask);
        sigaction(SIGSEGV, &dfl, nullptr);
        guarded([] {});
        NoAccessPage p;
        p.write();
        _exit(0);
      },
      testing::KilledBySignal(SIGSEGV), "");
}

}  // namespace
