#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"
#include "run_fixture.h"

// A conversion run (see ConversionRunTest) that can also be carried out in a
// child process, for faults that only a process of its own can suffer.
class FaultRunTest : public ConversionRunTest {
 protected:
  // Runs the job in a child under the limits; returns the log it wrote.
  std::string RunInChildProcess(const ChildLimits& limits) {
    const ChildResult run = RunInChild(
        [&] {
          ConvertThreadProc(job, owner, stop);
          std::fwrite(owner.log.data(), 1, owner.log.size(), stdout);
          return 0;
        },
        limits);
    EXPECT_TRUE(run.Exited(0)) << run.Describe();
    return run.output;
  }

  // The names in a folder, temporaries included.
  std::vector<std::string> FilesIn(const std::string& folder) const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

inline std::string Summary(int files, int converted) {
  return "\r\n总计文件: " + std::to_string(files) + "; 已转换: " + std::to_string(converted) +
         "; 错误: " + std::to_string(files - converted) + "。";
}
