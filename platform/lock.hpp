// A recursive lock: the thread that holds it may take it again (each lock needs its unlock),
// so a locked function may call other locking functions of the same module. Usable with
// std::lock_guard / std::unique_lock.
#ifndef GK_PLATFORM_LOCK_HPP
#define GK_PLATFORM_LOCK_HPP

#include <mutex>

namespace gk::platform {

class RecursiveLock {
 public:
  RecursiveLock() = default;
  RecursiveLock(const RecursiveLock&) = delete;
  RecursiveLock& operator=(const RecursiveLock&) = delete;

  void lock() { mutex_.lock(); }
  bool try_lock() { return mutex_.try_lock(); }
  void unlock() { mutex_.unlock(); }

 private:
  std::recursive_mutex mutex_;
};

}  // namespace gk::platform

#endif
