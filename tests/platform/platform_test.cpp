// Platform layer: loading a real shared library and binding by name, prompts with scripted
// and default answers, the recursive lock, the tick counter.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/lock.hpp"
#include "platform/loader.hpp"
#include "platform/prompt.hpp"
#include "platform/ticks.hpp"

namespace {

namespace pf = gk::platform;

// The file name checks compare strings literally, so GK_TEST_CORE_FILE has to be spelled exactly
// as the loader reports the path.
TEST(Loader, LoadsByPathBindsByNameAndNamesTheFile) {
  pf::ModuleHandle m = pf::load_module(GK_TEST_CORE_FILE);
  ASSERT_NE(m, nullptr) << pf::last_error_text();
  // The symbol is never called; its address serves below to find the owning file without the
  // handle.
  void* sym = pf::module_symbol(m, "gd_trans");
  ASSERT_NE(sym, nullptr);
  char name[1024];
  ASSERT_TRUE(pf::module_file_name(m, name, sizeof name));
  EXPECT_STREQ(name, GK_TEST_CORE_FILE);
  char owner[1024];
  ASSERT_TRUE(pf::module_file_name_of(sym, owner, sizeof owner));
  EXPECT_STREQ(owner, GK_TEST_CORE_FILE);

  // A failed lookup must leave the handle usable: the unload below still has to succeed.
  EXPECT_EQ(pf::module_symbol(m, "gd_trans_not_exported"), nullptr);
  EXPECT_NE(std::strstr(pf::last_error_text(), "gd_trans_not_exported"), nullptr)
      << pf::last_error_text();
  EXPECT_TRUE(pf::unload_module(m));
}

TEST(Loader, FileNameThatDoesNotFitIsRefusedNotCut) {
  pf::ModuleHandle m = pf::load_module(GK_TEST_CORE_FILE);
  ASSERT_NE(m, nullptr);
  // The count leaves out the terminating zero, so a path of 7 characters needs 8 bytes: n + 1 just
  // fits, n is one short.
  const std::size_t n = std::strlen(GK_TEST_CORE_FILE);
  std::vector<char> exact(n + 1), short_by_one(n);
  EXPECT_TRUE(pf::module_file_name(m, exact.data(), exact.size()));
  EXPECT_FALSE(pf::module_file_name(m, short_by_one.data(), short_by_one.size()));
  // The vector starts zero-filled, so this fails if any leading part of the path was copied before
  // the refusal.
  EXPECT_STREQ(short_by_one.data(), "");
  pf::unload_module(m);
}

TEST(Loader, MissingFileFailsWithErrorNumberAndText) {
  EXPECT_EQ(pf::load_module("libgk_no_such_module.so"), nullptr);
  // The error state is read before the next load, because each load replaces it and a success
  // resets it.
  EXPECT_EQ(pf::last_error_code(), ENOENT);
  EXPECT_NE(std::strstr(pf::last_error_text(), "libgk_no_such_module.so"), nullptr);
  EXPECT_EQ(pf::load_module("/nonexistent/dir/libx.so"), nullptr);
  EXPECT_EQ(pf::last_error_code(), ENOENT);
  // A later success clears the last error.
  pf::ModuleHandle m = pf::load_module(GK_TEST_CORE_FILE);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(pf::last_error_code(), 0);
  EXPECT_STREQ(pf::last_error_text(), "");
  pf::unload_module(m);
}

TEST(Loader, NullArgumentsFailQuietly) {
  EXPECT_EQ(pf::load_module(nullptr), nullptr);
  EXPECT_EQ(pf::load_module(""), nullptr);
  EXPECT_EQ(pf::module_symbol(nullptr, "x"), nullptr);
  EXPECT_FALSE(pf::unload_module(nullptr));
  // Filled beforehand, so the empty string below proves that the failing call cleared the buffer.
  char name[16] = "x";
  EXPECT_FALSE(pf::module_file_name_of(nullptr, name, sizeof name));
  EXPECT_STREQ(name, "");
}

// The three lists grow together, one entry per prompt, so index k describes the same prompt in
// each; answer is set by the test before it prompts.
struct Recorded {
  std::vector<std::string> captions, texts;
  std::vector<pf::PromptButtons> buttons;
  pf::PromptAnswer answer = pf::PromptAnswer::ok;
};

pf::PromptAnswer record(void* context, const char* caption, const char* text,
                        pf::PromptButtons buttons) {
  // The context is the pointer given to set_prompt_handler, so the Recorded must stay alive as
  // long as prompts can reach this handler.
  auto* r = static_cast<Recorded*>(context);
  r->captions.emplace_back(caption);
  r->texts.emplace_back(text);
  r->buttons.push_back(buttons);
  return r->answer;
}

struct PromptTest : testing::Test {
  // Handler and environment variable outlive a single test; resetting them in the destructor also
  // covers a test that stops at a failed ASSERT.
  ~PromptTest() override {
    pf::set_prompt_handler(nullptr, nullptr);
    unsetenv("GEOXF_PROMPT_ANSWER");
  }
};

TEST_F(PromptTest, ScriptedHandlerGetsThePromptAndAnswers) {
  Recorded r;
  pf::set_prompt_handler(record, &r);
  r.answer = pf::PromptAnswer::cancel;
  EXPECT_EQ(pf::prompt("Cap", "Use anyway?", pf::PromptButtons::ok_cancel), pf::PromptAnswer::cancel);
  r.answer = pf::PromptAnswer::ok;
  EXPECT_EQ(pf::prompt("Cap", "Use anyway?", pf::PromptButtons::ok_cancel), pf::PromptAnswer::ok);
  // Stops here on a wrong count, since the indexing below is unchecked.
  ASSERT_EQ(r.captions.size(), 2u);
  EXPECT_EQ(r.captions[0], "Cap");
  EXPECT_EQ(r.texts[1], "Use anyway?");
  EXPECT_EQ(r.buttons[0], pf::PromptButtons::ok_cancel);
}

TEST_F(PromptTest, OkOnlyPromptIsAlwaysAnsweredOk) {
  Recorded r;
  // The handler says cancel on purpose: prompt must still call it, as the recorded buttons show,
  // but override its answer.
  r.answer = pf::PromptAnswer::cancel;
  pf::set_prompt_handler(record, &r);
  EXPECT_EQ(pf::prompt("Cap", "Note", pf::PromptButtons::ok), pf::PromptAnswer::ok);
  EXPECT_EQ(r.buttons.at(0), pf::PromptButtons::ok);
}

TEST_F(PromptTest, DefaultAnswersFromTheSettingElseCancelsUnattended) {
  pf::set_prompt_handler(nullptr, nullptr);
  // Unattended: no terminal on standard input.
  ASSERT_NE(std::freopen("/dev/null", "r", stdin), nullptr);
  // Nothing reopens standard input afterwards, so later tests in this process find it at end of
  // file.
  ASSERT_FALSE(isatty(STDIN_FILENO));
  struct Case {
    const char* setting;  // null: unset
    pf::PromptAnswer expected;
  } cases[] = {{"ok", pf::PromptAnswer::ok},
               {"OK", pf::PromptAnswer::ok},
               {"cancel", pf::PromptAnswer::cancel},
               {"yes please", pf::PromptAnswer::cancel},
               {nullptr, pf::PromptAnswer::cancel}};
  for (const Case& c : cases) {
    // Each pass must set or clear the variable, otherwise the null case would still see "yes
    // please" and get cancel for the wrong reason.
    if (c.setting != nullptr)
      setenv("GEOXF_PROMPT_ANSWER", c.setting, 1);
    else
      unsetenv("GEOXF_PROMPT_ANSWER");
    testing::internal::CaptureStderr();
    EXPECT_EQ(pf::prompt("Caption", "Text", pf::PromptButtons::ok_cancel), c.expected)
        << (c.setting ? c.setting : "(unset)");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Caption: Text\n");
  }
}

TEST(RecursiveLock, SameThreadReentersOtherThreadsWait) {
  pf::RecursiveLock lock;
  lock.lock();
  lock.lock();
  // Starts true, so the first EXPECT_FALSE can pass only if try_lock really reported failure.
  std::atomic<bool> other_got_it{true};
  // The attempt needs another thread, as the owner would simply re-enter; join makes the result
  // ready before it is read.
  std::thread([&] { other_got_it = lock.try_lock(); }).join();
  EXPECT_FALSE(other_got_it);
  lock.unlock();
  std::thread([&] { other_got_it = lock.try_lock(); }).join();
  EXPECT_FALSE(other_got_it) << "one unlock of two must keep it held";
  lock.unlock();
  std::thread([&] {
    other_got_it = lock.try_lock();
    // The thread that took the lock has to release it itself before it ends.
    if (other_got_it) lock.unlock();
  }).join();
  EXPECT_TRUE(other_got_it);
}

TEST(RecursiveLock, SerialisesThreads) {
  pf::RecursiveLock lock;
  // Deliberately a plain long: only the lock keeps increments from being lost, and 4 threads of
  // 20000 rounds must give exactly 80000.
  long counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        std::lock_guard<pf::RecursiveLock> outer(lock);
        // The second guard re-enters at depth two; both are released in reverse order at the end
        // of each round.
        std::lock_guard<pf::RecursiveLock> inner(lock);
        ++counter;
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(counter, 80000);
}

TEST(Ticks, CountMillisecondsForward) {
  const std::uint64_t t0 = pf::tick_ms();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  const std::uint64_t t1 = pf::tick_ms();
  EXPECT_GE(t1 - t0, 30u);
  // A microsecond counter would show at least 30000 for the 30 ms sleep, and a backward step would
  // wrap the unsigned difference to a huge value; both fail here.
  EXPECT_LT(t1 - t0, 30000u) << "not milliseconds";
}

}  // namespace
