#pragma once

#include <functional>

// The worker threads of conversion runs. A run's thread is never waited for
// by the window that started it (a window that closes only tells its run to
// stop); the program waits for all of them once, as it ends, so no run is cut
// off in the middle of writing a file.

// Starts the body on a thread of its own.
void LaunchConversionThread(std::function<void()> body);

// Blocks until every launched body has returned. Call only when nothing the
// bodies wait for needs the calling thread (after the windows have closed).
void WaitForConversionThreads();
