#include "allocator_settings.h"

#include <cstdlib>  // defines __GLIBC__ on glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void ReturnLargeBlocksToTheSystem() {
#if defined(__GLIBC__)
  // A fixed threshold also stops glibc from raising it after each large
  // free, which is what lets freed frames stay in the pools.
  constexpr int kMappedFromBytes = 1 << 20;
  mallopt(M_MMAP_THRESHOLD, kMappedFromBytes);
#endif
}
