// Fault guard: runs a call so that a processor fault inside it (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL raised on the calling thread) or an escaping exception ends the call and becomes a
// result instead of ending the process.
//
// The first guarded call installs one handler for the four signals, kept for the life of the
// process (a module that uses the guard must therefore stay loaded: link it with -z nodelete).
// Each guarded call puts a jump buffer in a per-thread slot; the handler jumps back to it. A
// fault outside every guard goes to the handler that was installed before ours (or the
// default action), so other fault handlers (debuggers, sanitizers) keep working.
//
// A fault leaves the guarded code where it stopped: destructors of its frames do not run and
// its own state may be half-updated. Use the guard around calls into code one does not own,
// and treat a fault as the end of that code's usefulness for the point at hand.
#ifndef GK_PLATFORM_FAULT_GUARD_HPP
#define GK_PLATFORM_FAULT_GUARD_HPP

#include <type_traits>

namespace gk::platform {

enum class GuardResult { ok, fault, exception };

// Runs fn(context) under the guard. Guards nest: a fault goes to the innermost one.
GuardResult run_guarded(void (*fn)(void* context), void* context);

// The signal number of the last fault caught on this thread (0 before any).
int last_fault_signal();

// Convenience form for a callable; its result, if any, is dropped (capture an output instead).
template <class F>
GuardResult guarded(F&& fn) {
  using Fn = std::remove_reference_t<F>;
  return run_guarded([](void* context) { (*static_cast<Fn*>(context))(); },
                     const_cast<void*>(static_cast<const volatile void*>(&fn)));
}

}  // namespace gk::platform

#endif
