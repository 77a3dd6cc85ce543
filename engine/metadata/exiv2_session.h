#pragma once

#include <mutex>

// Every call into exiv2 goes through WithExiv2. exiv2's EXIF and IPTC code
// is reentrant, but its XMP toolkit is not: its initialisation, and the
// namespace registration that decoding and encoding may do, write global
// tables. Metadata work is small beside decoding and encoding pixels, so all
// of it takes turns under one lock. exiv2 reports failures by exceptions and
// logs what it cannot read; inside WithExiv2 every exception is a failed
// result, and the errors it logs are counted (Exiv2Complaints), never
// printed.

std::mutex& Exiv2Lock();
void InitialiseExiv2();

// Runs work (a callable returning bool) under the lock; false when it
// returns false or throws.
template <typename Work>
bool WithExiv2(Work&& work) noexcept {
  try {
    std::lock_guard<std::mutex> hold(Exiv2Lock());
    InitialiseExiv2();
    return work();
  } catch (...) {
    return false;
  }
}

// Errors exiv2 has logged in this process so far (data it could not read);
// the difference over a call tells whether that call met damaged data.
long Exiv2Complaints();
