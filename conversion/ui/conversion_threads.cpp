#include "conversion_threads.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

namespace {

// The number of bodies still running; guarded by its mutex.
struct RunningThreads {
  std::mutex mutex;
  std::condition_variable ended;
  int count = 0;
};

// Never destroyed: a thread may still end while the program exits.
RunningThreads& Running() {
  static auto* const running = new RunningThreads;
  return *running;
}

}  // namespace

void LaunchConversionThread(std::function<void()> body) {
  RunningThreads& running = Running();
  {
    std::lock_guard lock(running.mutex);
    ++running.count;
  }
  std::thread([body = std::move(body), &running]() mutable {
    body();
    body = nullptr;  // what the body holds goes before anyone is told it ended
    std::lock_guard lock(running.mutex);
    --running.count;
    running.ended.notify_all();
  }).detach();
}

void WaitForConversionThreads() {
  RunningThreads& running = Running();
  std::unique_lock lock(running.mutex);
  running.ended.wait(lock, [&running] { return running.count == 0; });
}
