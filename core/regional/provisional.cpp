// The count of provisional tables in use (see provisional.hpp).
#include "regional/provisional.hpp"

#include <atomic>

namespace gk::regional {
namespace {

std::atomic<std::uint64_t> g_provisional{0};

}  // namespace

void note_provisional() {
  g_provisional.fetch_add(1, std::memory_order_relaxed);
}

std::uint64_t provisional_uses() {
  return g_provisional.load(std::memory_order_relaxed);
}

}  // namespace gk::regional
