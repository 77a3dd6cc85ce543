#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "conversion_worker.h"

// An owner that keeps everything a run reports and answers the file-exists
// question from a script (Cancel once the script runs out).
class RecordingOwner : public ConversionOwner {
 public:
  std::string log;
  std::vector<std::string> results;
  int statusCalls = 0;
  std::vector<int> progress;
  std::vector<int> completions;
  std::vector<std::string> questions;
  std::deque<FileExistsAnswer> answers;
  std::vector<FileResult> reasons;
  std::vector<uint64_t> overBudget;  // the bytes each file over the budget needed
  // Runs after each log text is recorded, e.g. to request a stop.
  std::function<void(const std::string&)> onLog;

  void AppendLog(const std::string& text) override {
    log += text;
    if (onLog) onLog(text);
  }
  void AddResult(const std::string& path) override { results.push_back(path); }
  void UpdateStatusText() override { ++statusCalls; }
  void SetProgressPos(int position) override { progress.push_back(position); }
  void PostConversionDone(int wParam) override { completions.push_back(wParam); }
  void ReportFailureReason(const FileResult& reason) override { reasons.push_back(reason); }
  void ReportOverBudget(uint64_t neededBytes, uint64_t) override {
    overBudget.push_back(neededBytes);
  }
  FileExistsAnswer AskFileExists(const std::string& message) override {
    questions.push_back(message);
    if (answers.empty()) return {std::nullopt, false};
    const FileExistsAnswer answer = answers.front();
    answers.pop_front();
    return answer;
  }
};
