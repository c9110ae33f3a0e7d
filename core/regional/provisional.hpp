// Provisional coefficient tables in use, over every regional family: each evaluation of a
// provisional table pair counts once, so that a caller (geoxf) can warn that a result is not
// official. It reads the count before and after its transformations.
#pragma once

#include <cstdint>

namespace gk::regional {

void note_provisional();
std::uint64_t provisional_uses();

}  // namespace gk::regional
