#pragma once

#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "commit_steps.h"

// Commit steps that record every call and then take the system's step, or
// fail it when the hook says so. Installed for the life of the object.
class RecordingCommitSteps : public CommitSteps {
 public:
  enum class Step { SyncData, Replace, SyncFolder };
  struct Call {
    Step step;
    std::string path;  // the file synced, renamed or the folder synced
    std::string to;    // Replace only
  };

  std::vector<Call> calls;
  // Runs at each call before the step; an error it returns is the step's
  // result and the system's step is not taken.
  std::function<std::error_code(const Call&)> before;

  std::error_code SyncData(FILE* file, const std::string& path) override {
    if (const std::error_code e = Record({Step::SyncData, path, {}})) return e;
    return CommitSteps::SyncData(file, path);
  }
  std::error_code Replace(const std::string& from, const std::string& to) override {
    if (const std::error_code e = Record({Step::Replace, from, to})) return e;
    return CommitSteps::Replace(from, to);
  }
  std::error_code SyncFolder(const std::string& folder) override {
    if (const std::error_code e = Record({Step::SyncFolder, folder, {}})) return e;
    return CommitSteps::SyncFolder(folder);
  }

  std::vector<Step> Steps() const {
    std::vector<Step> steps;
    for (const Call& c : calls) steps.push_back(c.step);
    return steps;
  }

 private:
  std::error_code Record(const Call& call) {
    calls.push_back(call);
    return before ? before(call) : std::error_code();
  }

  ScopedCommitSteps m_installed{*this};
};
