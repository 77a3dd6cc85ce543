#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "conversion_worker.h"

// The run's owner on a terminal: prints the log on standard output exactly as
// the progress dialog shows it (with the platform's line ends), draws a
// progress bar on standard error when that is a terminal, and asks the
// file-exists question there, reading the answer from standard input.
// Used from the worker's thread only (the run calls it in order).
//
// How much goes to standard output: nothing (errors still go to standard
// error), the log, or the log with a line for each written file that says
// what became of its source's metadata.
enum class LogDetail { Quiet, Log, Verbose };

class TerminalOwner : public ConversionOwner {
 public:
  struct Streams {
    FILE* out = stdout;
    FILE* err = stderr;
    FILE* in = stdin;
    bool progressBar = false;  // draw the bar on err
  };
  TerminalOwner(Streams streams, LogDetail detail, size_t fileCount);

  void AppendLog(const std::string& text) override;
  void AddResult(const std::string& path) override;
  void UpdateStatusText() override {}
  void SetProgressPos(int position) override;
  void PostConversionDone(int wParam) override;
  FileExistsAnswer AskFileExists(const std::string& message) override;
  void ReportMetadata(const MetadataReport& report) override;
  // Prints why the file just logged as failed was not written, on standard
  // error after its log line: "quorvane-cli: SOURCE: REASON".
  void ReportFailureReason(const FileResult& reason) override;
  // Says on standard error that the file is converted alone:
  // "quorvane-cli: SOURCE: needs N MiB, more than the memory budget of M MiB; converted alone".
  void ReportOverBudget(uint64_t neededBytes, uint64_t budgetBytes) override;

  // True after the run ended normally, with its summary.
  bool RanToEnd() const { return m_done && !m_summary.empty(); }
  // True after the run ended normally with every file converted.
  bool AllConverted() const { return RanToEnd() && m_failedFiles == 0; }
  const std::vector<std::string>& Results() const { return m_results; }
  // Clears the progress bar line and ends the log's last line.
  void Finish();

 private:
  void Write(FILE* stream, const std::string& text);
  void DrawBar();
  void ClearBar();

  Streams m_streams;
  bool m_quiet;
  bool m_verbose;
  size_t m_fileCount;
  size_t m_filesStarted = 0;
  size_t m_failedFiles = 0;
  bool m_currentFailed = false;
  std::string m_currentSourceLine;  // "从: ..." of the file in progress, for quiet errors
  std::string m_currentSource;      // its path
  std::string m_summary;
  bool m_done = false;
  bool m_barShown = false;
  bool m_outLineOpen = false;  // the last text on out did not end its line
  std::vector<std::string> m_results;
  std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};
