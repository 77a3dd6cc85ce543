#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "conversion_worker.h"
#include "image/cx_image.h"
#include "recording_owner.h"
#include "temp_dir.h"

// The log lines of a run.
inline std::string From(const std::string& path) { return "从: " + path + "\r\n"; }
inline std::string To(const std::string& path) { return "  到: " + path + "\r\n"; }
inline constexpr const char* kMissing = "  错误: 文件不存在。\r\n";
inline constexpr const char* kOpenError = "  错误: 打开文件错误。\r\n";
inline constexpr const char* kConvertError = "  错误: 转换文件错误!\r\n";
inline constexpr const char* kSaveError = "  错误: 保存文件错误!\r\n";
inline constexpr const char* kIncompleteWarning = "  警告: 文件不完整。\r\n";

// A fixture folder with "in" (the sources) and "out" (the destination), a
// job whose outputs go to "out", and a recording owner.
class ConversionRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(dir.File("in"));
    std::filesystem::create_directory(dir.File("out"));
    job.options.szOutDir = dir.File("out");
    job.options.nQuality = 90;
  }

  std::string In(const std::string& name) const { return dir.File("in/" + name); }
  std::string Out(const std::string& name) const { return dir.File("out/" + name); }

  // Saves a fixture into "in" and lists it as a source.
  std::string Put(const std::string& name, const CxImage& image, uint32_t type) {
    std::string path = In(name);
    EXPECT_TRUE(image.Save(path, type)) << "cannot write fixture " << name;
    job.sources.push_back(path);
    return path;
  }

  void Run() { EXPECT_EQ(ConvertThreadProc(job, owner, stop), 0); }

  // The image written at path (frame 0 unless given).
  static CxImage Load(const std::string& path, int32_t frame = 0) {
    CxImage image;
    image.SetFrame(frame);
    EXPECT_TRUE(image.Load(path, 0)) << "cannot load " << path;
    return image;
  }

  TempDir dir;
  ConversionJob job;
  RecordingOwner owner;
  std::atomic<bool> stop{false};
};
