#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>

#include "conversion_job.h"
#include "file_result.h"
#include "metadata/metadata_report.h"
#include "option_enums.h"

// The message number the run's end is known by (WM_USER + 5); its wParam is 1.
inline constexpr int kConversionDoneMessage = 1029;

// The user's answer to "the output file exists".
struct FileExistsAnswer {
  // Overwrite or AutoRename; empty for "取消", which ends the run.
  std::optional<OverwritePolicy> choice;
  bool bRemember = false;  // "为该任务保存该设置": keep the choice for the rest of the run
};

// What a run reports to, and asks of, whoever started it. Every call comes on
// the worker's thread, in the order of the run; an owner with windows
// marshals them to its own thread and blocks until they are done.
class ConversionOwner {
 public:
  virtual ~ConversionOwner() = default;
  virtual void AppendLog(const std::string& text) = 0;
  // An output file was written; the owner appends it to its results list.
  virtual void AddResult(const std::string& path) = 0;
  virtual void UpdateStatusText() = 0;
  virtual void SetProgressPos(int position) = 0;  // 0..100
  // The run has ended (after its summary, or after a Cancel answer).
  virtual void PostConversionDone(int wParam) = 0;
  virtual FileExistsAnswer AskFileExists(const std::string& message) = 0;
  // Why the file whose save error was just logged could not be written or
  // copied (a full disk, no permission, ...). An owner that shows only the
  // log needs nothing of it.
  virtual void ReportFailureReason(const FileResult& reason) { (void)reason; }
  // What became of the source's metadata in the file whose "到: " line was
  // just logged; only for files whose source had any. An owner that shows
  // only the log needs nothing of it.
  virtual void ReportMetadata(const MetadataReport& report) { (void)report; }
  // The file whose source line was just logged needs more memory than the
  // run's whole budget (both in bytes), so it was converted alone.
  virtual void ReportOverBudget(uint64_t neededBytes, uint64_t budgetBytes) {
    (void)neededBytes;
    (void)budgetBytes;
  }
};

// Every core of the machine (at least 1).
inline unsigned AllCores() { return std::max(1u, std::thread::hardware_concurrency()); }

// Runs a job from its first source to its last and returns 0. Everything the
// owner sees happens on the calling thread, in source order, exactly as in a
// run of one file at a time; with threads > 1 that many threads decode,
// transform and encode later files ahead of it. stopRequested may be set
// from any thread: from then on nothing is reported, no further file is
// started, the file in progress is either written whole or not at all, and
// work done ahead is dropped. The files in progress at once hold at most
// job.nMemoryBudget bytes, or one file alone. Outputs replace existing files only by a
// complete write, so a failure never loses an existing output or a source.
int ConvertThreadProc(ConversionJob& job, ConversionOwner& owner,
                      const std::atomic<bool>& stopRequested, unsigned threads = AllCores());
