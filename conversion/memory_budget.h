#pragma once

#include <cstdint>

// The memory a run lets the files it prepares at once hold: decoded pixels,
// the decoders' and encoders' working buffers and encoded bytes in flight
// (preparation_plan.h plans each file's share). A file is admitted when its
// share fits beside those of the files in progress; one that does not fit
// even alone runs alone.

// The largest default budget.
inline constexpr uint64_t kMaxDefaultMemoryBudget = uint64_t{1} << 30;

// A quarter of the machine's physical memory, at most kMaxDefaultMemoryBudget.
uint64_t DefaultMemoryBudget();
