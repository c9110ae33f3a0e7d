#include "platform/fault_guard.hpp"

#include <csetjmp>
#include <csignal>

#include <pthread.h>

namespace gk::platform {
namespace {

struct GuardFrame {
  sigjmp_buf env;
  GuardFrame* outer;
};

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];

// initial-exec: the handler must reach the slot without the lazy (allocating) TLS path.
thread_local GuardFrame* t_frame __attribute__((tls_model("initial-exec"))) = nullptr;
thread_local int t_last_signal __attribute__((tls_model("initial-exec"))) = 0;

struct sigaction g_previous[kSignalCount];

void chain(int sig, siginfo_t* info, void* ucontext) {
  for (int i = 0; i < kSignalCount; ++i) {
    if (kSignals[i] != sig) continue;
    const struct sigaction& prev = g_previous[i];
    if ((prev.sa_flags & SA_SIGINFO) != 0) {
      if (prev.sa_sigaction != nullptr) {
        prev.sa_sigaction(sig, info, ucontext);
        return;
      }
    } else if (prev.sa_handler != SIG_DFL && prev.sa_handler != SIG_IGN) {
      prev.sa_handler(sig);
      return;
    }
  }
  // Default action: a real fault recurs when the instruction runs again and then takes it;
  // a sent signal does not, so it is sent again.
  signal(sig, SIG_DFL);
  if (info == nullptr || info->si_code <= 0) raise(sig);
}

void on_fault(int sig, siginfo_t* info, void* ucontext) {
  if (GuardFrame* frame = t_frame; frame != nullptr) {
    t_frame = frame->outer;
    t_last_signal = sig;
    // The jump skips the return that would unblock sig, so unblock it here (the guard does
    // not save the mask: that would be a system call on every guarded call).
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    siglongjmp(frame->env, sig);
  }
  chain(sig, info, ucontext);
}

void install() {
  struct sigaction action {};
  action.sa_sigaction = on_fault;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &action, &g_previous[i]);
}

}  // namespace

GuardResult run_guarded(void (*fn)(void*), void* context) {
  static const bool installed = (install(), true);  // once per process, thread-safe
  (void)installed;
  GuardFrame frame;
  frame.outer = t_frame;
  if (sigsetjmp(frame.env, 0) != 0) return GuardResult::fault;  // the handler popped the frame
  t_frame = &frame;
  try {
    fn(context);
  } catch (...) {
    t_frame = frame.outer;
    return GuardResult::exception;
  }
  t_frame = frame.outer;
  return GuardResult::ok;
}

int last_fault_signal() { return t_last_signal; }

}  // namespace gk::platform
