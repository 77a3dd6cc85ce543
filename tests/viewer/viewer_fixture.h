/*
 * Holds what one viewer test needs and opens the viewer on it. A test adds files and stores
 * settings first and calls Open afterwards, because the viewer reads its settings when it is first
 * shown. For the same reason Open hands over the list, mode and start index before show.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QTest>

#include "image_viewer_dialog.h"
#include "settings_store.h"
#include "settings_table.h"
#include "temp_dir.h"
#include "viewer_files.h"

// A viewer shown offscreen on a list of files in a fresh folder, with its
// own settings file.
class ViewerTest : public ::testing::Test {
 protected:
  ViewerTest() : store(QString::fromStdString(dir.File("settings.ini"))) {}

  // Appends a picture to the list.
  std::string Add(const std::string& name, uint32_t width, uint32_t height,
                  uint32_t type = kFormatBmp, uint32_t seed = 1) {
    std::string path = WritePicture(dir.File(name), width, height, type, seed);
    EXPECT_FALSE(path.empty()) << name;
    paths.push_back(path);
    return path;
  }
  // Lists a path without writing a file there.
  std::string AddMissing(const std::string& name) { return paths.emplace_back(dir.File(name)); }
  std::string AddCorrupt(const std::string& name) {
    return paths.emplace_back(WriteCorruptFile(dir.File(name)));
  }
  std::string AddAnimation(const std::string& name, int frames = 3) {
    return paths.emplace_back(WriteAnimatedGif(dir.File(name), frames));
  }

  void Store(const settings::IntSetting& setting, int value) {
    settings::Write(store, setting, value);
  }

  CImageViewerDialog& Open(ViewerMode mode = ViewerMode::FolderList, int start = 0) {
    viewer = std::make_unique<CImageViewerDialog>(store);
    viewer->SetPathList(&paths);
    viewer->SetMode(mode);
    viewer->SetStartIndex(start);
    viewer->show();
    return *viewer;
  }

  void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(viewer.get(), key, modifiers);
  }

  // The order of these members matters: store is built from dir, and viewer is declared last so
  // that it is destroyed before the store and the list it uses.
  TempDir dir;
  SettingsStore store;
  std::vector<std::string> paths;
  std::unique_ptr<CImageViewerDialog> viewer;
};
