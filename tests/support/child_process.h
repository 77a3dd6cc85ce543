#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Code or a program run in a child process under bounds, for tests of what
// must never crash, hang or exhaust the machine, and of faults that only a
// separate process can suffer (a file-size limit, being killed). POSIX only.

// True in a build with AddressSanitizer, which needs a huge address space:
// an address-space limit cannot be used there.
bool UnderAddressSanitizer();

struct ChildLimits {
  // The child is killed after this long; a generous bound that only
  // detects hangs.
  int timeoutSeconds = 30;
  // The child is killed when its resident memory passes this many bytes
  // (checked as it runs and on its peak after it ends), and with
  // limitAddressSpace its address space is limited to it too (never under
  // AddressSanitizer). Without, memory allocated but never touched is free.
  uint64_t memoryBytes = 2ull << 30;
  bool limitAddressSpace = true;
  // When not 0: the largest file the child may write (RLIMIT_FSIZE), with
  // SIGXFSZ ignored so that a write past it fails as on a full disk.
  uint64_t fileSizeBytes = 0;
};

struct ChildResult {
  bool started = false;
  bool timedOut = false;
  bool memoryExceeded = false;
  bool killedOnRequest = false;  // the caller's kill condition came true
  int exitCode = -1;             // the exit status, when the child exited
  int signal = 0;                // the signal that ended it, else 0
  uint64_t peakResidentBytes = 0;
  double seconds = 0;  // from the start to the end
  std::string output;  // what it wrote to standard output
  std::string errors;  // ... and to standard error

  bool Exited(int code) const { return exitCode == code && signal == 0; }
  // One line for a failure message.
  std::string Describe() const;
};

// Called about every millisecond while the child runs; true kills it.
using KillCondition = std::function<bool()>;

// Runs body in a forked copy of this process and returns its result as the
// exit code (0..255). body must not use test assertions: only the parent's
// count.
ChildResult RunInChild(const std::function<int()>& body, const ChildLimits& limits,
                       const KillCondition& killWhen = {});

struct Program {
  std::vector<std::string> argv;  // argv[0] is the program's path
  // "NAME=value" entries added to this process's environment, replacing
  // entries of the same name.
  std::vector<std::string> environment;
  std::string workingDirectory;  // empty: this process's
};

ChildResult RunProgram(const Program& program, const ChildLimits& limits,
                       const KillCondition& killWhen = {});
