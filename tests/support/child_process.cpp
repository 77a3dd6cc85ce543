/*
 * Runs a function or a program in a child process under limits and reports how it ended, what it
 * wrote and what it used. RunInChild forks and sets the limits inside the child; RunProgram
 * spawns, so its child inherits limits that this process lowers for a moment. Both then hand the
 * process id and the read ends of two pipes to Supervise, which collects the output, kills the
 * child on a breach and reaps it. The write ends must be closed in the parent first, or the pipes
 * would never report their end.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>

#if defined(__SANITIZE_ADDRESS__)
#define QV_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef QV_ADDRESS_SANITIZER
#include <sanitizer/lsan_interface.h>
#endif

extern char** environ;

bool UnderAddressSanitizer() {
#ifdef QV_ADDRESS_SANITIZER
  return true;
#else
  return false;
#endif
}

std::string ChildResult::Describe() const {
  std::string text = !started ? "not started"
                     : signal ? "killed by signal " + std::to_string(signal)
                              : "exited with " + std::to_string(exitCode);
  if (timedOut) text += ", timed out";
  if (memoryExceeded) text += ", memory limit exceeded";
  text += ", peak resident " + std::to_string(peakResidentBytes >> 20) + " MiB after " +
          std::to_string(static_cast<int>(seconds * 1000)) + " ms";
  // Cut to 2000 characters so that a noisy child does not swamp the test's message.
  if (!errors.empty()) text += "; standard error: " + errors.substr(0, 2000);
  return text;
}

namespace {

// The child's end of two pipes, and the parent's.
struct Pipes {
  // -1 marks an end that is not open, so CloseAll can run after a partial Open and more than once.
  int out[2] = {-1, -1};
  int err[2] = {-1, -1};

  // Close-on-exec keeps the pipe ends themselves out of a spawned program; the copies that dup2
  // makes on the standard descriptors do not carry the flag.
  bool Open() { return pipe2(out, O_CLOEXEC) == 0 && pipe2(err, O_CLOEXEC) == 0; }
  void CloseAll() {
    for (int* fds : {out, err})
      for (int i = 0; i < 2; ++i)
        if (fds[i] >= 0) {
          close(fds[i]);
          fds[i] = -1;
        }
  }
  // In the child: standard output and error go to the pipes.
  void BecomeChild() {
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    CloseAll();
  }
  void BecomeParent() {
    // The parent's copies of the write ends have to go: a pipe reports its end only when no writer
    // is left.
    close(out[1]);
    close(err[1]);
    out[1] = err[1] = -1;
  }
};

// Lowers this process's soft limits (and ignores SIGXFSZ) for as long as it
// lives, so that a child spawned meanwhile starts with them.
class InheritedLimits {
 public:
  explicit InheritedLimits(const ChildLimits& limits) {
    // AddressSanitizer reserves a huge address range for its shadow memory, so a limit on address
    // space would stop the child at once. The resident size is still watched by Supervise.
    if (limits.memoryBytes && limits.limitAddressSpace && !UnderAddressSanitizer())
      Lower(RLIMIT_AS, limits.memoryBytes, m_as);
    if (limits.fileSizeBytes) {
      Lower(RLIMIT_FSIZE, limits.fileSizeBytes, m_fsize);
      struct sigaction ignore {};
      // An ignored signal stays ignored across exec, unlike a handler. Writing past the limit then
      // fails with EFBIG instead of killing the child.
      ignore.sa_handler = SIG_IGN;
      m_xfszSaved = sigaction(SIGXFSZ, &ignore, &m_xfsz) == 0;
    }
  }
  ~InheritedLimits() {
    if (m_as.saved) setrlimit(RLIMIT_AS, &m_as.old);
    if (m_fsize.saved) setrlimit(RLIMIT_FSIZE, &m_fsize.old);
    if (m_xfszSaved) sigaction(SIGXFSZ, &m_xfsz, nullptr);
  }
  InheritedLimits(const InheritedLimits&) = delete;
  InheritedLimits& operator=(const InheritedLimits&) = delete;

 private:
  struct Saved {
    rlimit old{};
    bool saved = false;
  };
  static void Lower(int resource, uint64_t value, Saved& saved) {
    if (getrlimit(resource, &saved.old) != 0) return;
    rlimit lowered = saved.old;
    // Only the soft limit is lowered, and never raised: an unprivileged process could not put a
    // lowered hard limit back.
    lowered.rlim_cur = std::min<rlim_t>(value, saved.old.rlim_cur);
    saved.saved = setrlimit(resource, &lowered) == 0;
  }
  Saved m_as, m_fsize;
  struct sigaction m_xfsz {};
  bool m_xfszSaved = false;
};

// Runs in the forked child, which never needs the old limits back, so soft and hard limits are
// both set and nothing is saved.
void ApplyLimits(const ChildLimits& limits) {
  if (limits.memoryBytes && limits.limitAddressSpace && !UnderAddressSanitizer()) {
    const rlimit r{limits.memoryBytes, limits.memoryBytes};
    setrlimit(RLIMIT_AS, &r);
  }
  if (limits.fileSizeBytes) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit r{limits.fileSizeBytes, limits.fileSizeBytes};
    setrlimit(RLIMIT_FSIZE, &r);
  }
}

// The first two fields of statm are the total and resident sizes in pages. If the file cannot be
// read, both stay 0 and the child counts as within its limit.
uint64_t ResidentBytes(pid_t pid) {
  std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
  uint64_t size = 0, resident = 0;
  statm >> size >> resident;
  return resident * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

// Appends what the pipe holds now; false once it is closed.
bool Drain(int fd, std::string& to) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      to.append(buffer, static_cast<size_t>(n));
      continue;
    }
    // EAGAIN means that the pipe is empty for now but still open. A read of 0 bytes is the end,
    // and any other error is treated like it.
    return n < 0 && (errno == EAGAIN || errno == EINTR);
  }
}

ChildResult Supervise(pid_t pid, Pipes& pipes, const ChildLimits& limits,
                      const KillCondition& killWhen) {
  ChildResult result;
  result.started = true;
  const int fds[2] = {pipes.out[0], pipes.err[0]};
  std::string* sinks[2] = {&result.output, &result.errors};
  bool open[2] = {true, true};
  // Drain reads until nothing is left, so a blocking pipe would hold up the checks for time and
  // memory.
  for (int fd : fds) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);

  const auto start = std::chrono::steady_clock::now();
  bool killed = false;
  int status = 0;
  rusage usage{};
  for (;;) {
    pollfd polled[2];
    nfds_t count = 0;
    for (int i = 0; i < 2; ++i)
      if (open[i]) polled[count++] = pollfd{fds[i], POLLIN, 0};
    // The timeout of 1 ms also sets the pace of the limit checks. Once both pipes are closed the
    // child may still be running, so the sleep takes over that role.
    if (count > 0)
      poll(polled, count, 1);
    else
      usleep(1000);
    for (int i = 0; i < 2; ++i)
      if (open[i]) open[i] = Drain(fds[i], *sinks[i]);

    const pid_t ended = wait4(pid, &status, WNOHANG, &usage);
    if (ended == pid || (ended < 0 && errno != EINTR)) break;
    // After a kill the loop goes on until the child is reaped, but records no second reason.
    if (killed) continue;
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // The first reason that applies is the one recorded. A memory limit of 0 means none, but a
    // time limit of 0 expires at once.
    if (elapsed > std::chrono::seconds(limits.timeoutSeconds))
      result.timedOut = killed = true;
    else if (limits.memoryBytes && ResidentBytes(pid) > limits.memoryBytes)
      result.memoryExceeded = killed = true;
    else if (killWhen && killWhen())
      result.killedOnRequest = killed = true;
    if (killed) kill(pid, SIGKILL);
  }
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The child has ended: the rest of what it wrote is in the pipes.
  for (int i = 0; i < 2; ++i) {
    // Back to blocking reads, so that Drain goes on to the end of the pipe.
    fcntl(fds[i], F_SETFL, fcntl(fds[i], F_GETFL) & ~O_NONBLOCK);
    if (open[i]) Drain(fds[i], *sinks[i]);
  }
  pipes.CloseAll();
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  // Linux gives ru_maxrss in KiB.
  result.peakResidentBytes = static_cast<uint64_t>(usage.ru_maxrss) * 1024;
  // Catches a short peak that fell between two samples, even if the child ended by itself.
  if (limits.memoryBytes && result.peakResidentBytes > limits.memoryBytes)
    result.memoryExceeded = true;
  return result;
}

}  // namespace

ChildResult RunInChild(const std::function<int()>& body, const ChildLimits& limits,
                       const KillCondition& killWhen) {
  Pipes pipes;
  if (!pipes.Open()) return {};
  // Nothing buffered here may be written twice.
  std::cout.flush();
  // The fork copies unwritten stdio buffers, and both processes would later write them out.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) {
    pipes.CloseAll();
    return {};
  }
  if (pid == 0) {
    pipes.BecomeChild();
    ApplyLimits(limits);
    const int code = body();
    std::cout.flush();
    std::fflush(nullptr);
#ifdef QV_ADDRESS_SANITIZER
    // _exit skips the leak check that a normal exit runs.
    __lsan_do_leak_check();
#endif
    // Leaves without running the exit handlers and static destructors copied from the parent,
    // hence the flushes above. Only eight bits of an exit code reach the parent: 256 would arrive
    // as 0 and -1 as 255.
    _exit(code & 0xFF);
  }
  pipes.BecomeParent();
  return Supervise(pid, pipes, limits, killWhen);
}

ChildResult RunProgram(const Program& program, const ChildLimits& limits,
                       const KillCondition& killWhen) {
  if (program.argv.empty()) return {};
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    // Keeps the equals sign: "PATH=/bin" gives "PATH=", which does not match an entry such as
    // "PATHS=x".
    const std::string name = entry.substr(0, entry.find('=') + 1);
    bool replaced = false;
    for (const std::string& mine : program.environment)
      replaced = replaced || mine.rfind(name, 0) == 0;
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), program.environment.begin(), program.environment.end());
  // These arrays point into the strings of program.argv and env, so neither may change until the
  // spawn is done.
  std::vector<char*> args, envp;
  for (const std::string& a : program.argv) args.push_back(const_cast<char*>(a.c_str()));
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  args.push_back(nullptr);
  envp.push_back(nullptr);

  Pipes pipes;
  if (!pipes.Open()) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipes.out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, pipes.err[1], STDERR_FILENO);
  if (!program.workingDirectory.empty())
    posix_spawn_file_actions_addchdir_np(&actions, program.workingDirectory.c_str());
  // Spawning does not copy this process as fork does (costly for a large
  // one), so the child inherits the limits: they are set here around the
  // spawn and put back after it.
  pid_t pid = -1;
  int spawned = 0;
  {
    const InheritedLimits inherited(limits);
    // args[0] is taken as a path; posix_spawn does not search PATH for it.
    spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  }
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    pipes.CloseAll();
    ChildResult failed;
    // posix_spawn returns the error number itself, so the text comes from that value and not from
    // errno.
    failed.errors = std::strerror(spawned);
    return failed;
  }
  pipes.BecomeParent();
  return Supervise(pid, pipes, limits, killWhen);
}
