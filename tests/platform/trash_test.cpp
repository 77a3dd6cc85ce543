#include <gtest/gtest.h>

#include <filesystem>

#include "scoped_data_home.h"
#include "temp_dir.h"
#include "trash.h"

namespace fs = std::filesystem;

namespace {

// A file in a test folder whose trash lies in the same folder, in a data
// folder that does not exist yet.
struct TrashFolders {
  TempDir dir;
  std::string file = dir.File("photo.jpg");
  ScopedDataHome dataHome{dir.File("home/.local/share")};
  TrashFolders() { WriteFileBytes(file, {1, 2, 3}); }
};

}  // namespace

#if defined(Q_OS_LINUX)
TEST(Trash, ARestoredFileIsBackWithItsBytesAndLeavesNoRecordInTheTrash) {
  TrashFolders f;
  const fileops::TrashResult trashed = fileops::MoveToTrash(f.file);
  ASSERT_TRUE(trashed.result) << trashed.result.text;
  const std::string record = f.dir.File("home/.local/share/Trash/info/photo.jpg.trashinfo");
  ASSERT_TRUE(fs::exists(record));

  // The place was taken meanwhile: the newcomer stays, the trashed file too.
  ASSERT_TRUE(WriteFileBytes(f.file, {9}));
  const FileResult refused = fileops::RestoreFromTrash(trashed.trashedPath, f.file);
  EXPECT_FALSE(refused);
  EXPECT_FALSE(refused.text.empty());
  EXPECT_EQ(ReadFileBytes(f.file), (std::vector<uint8_t>{9}));
  EXPECT_TRUE(fs::exists(trashed.trashedPath));

  fs::remove(f.file);
  EXPECT_TRUE(fileops::RestoreFromTrash(trashed.trashedPath, f.file));
  EXPECT_EQ(ReadFileBytes(f.file), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_FALSE(fs::exists(trashed.trashedPath));
  EXPECT_FALSE(fs::exists(record));
  EXPECT_EQ(fileops::RestoreFromTrash(trashed.trashedPath, f.dir.File("other.jpg")).code,
            FileErrorCode::NotFound);
}

TEST(Trash, AVolumeWithoutATrashSaysSoAndKeepsTheFile) {
  TempDir dir;
  // The trash would have to be made under a file: there is none to be had.
  ASSERT_TRUE(WriteFileBytes(dir.File("taken"), {0}));
  const ScopedDataHome dataHome(dir.File("taken/data"));
  ASSERT_TRUE(WriteFileBytes(dir.File("a.png"), {1}));
  // Qt then moves the file below the working folder.
  fs::create_directory(dir.File("work"));
  const fs::path workedIn = fs::current_path();
  fs::current_path(dir.File("work"));
  const fileops::TrashResult trashed = fileops::MoveToTrash(dir.File("a.png"));
  fs::current_path(workedIn);
  EXPECT_FALSE(trashed.result);
  EXPECT_TRUE(trashed.noTrash);
  EXPECT_TRUE(trashed.trashedPath.empty());
  EXPECT_EQ(ReadFileBytes(dir.File("a.png")), (std::vector<uint8_t>{1}));
  EXPECT_TRUE(fs::is_empty(dir.File("work")));
}
#endif

TEST(Trash, DeletingForGoodRemovesTheFileAndTellsAMissingOne) {
  TempDir dir;
  ASSERT_TRUE(WriteFileBytes(dir.File("a.png"), {1}));
  EXPECT_TRUE(fileops::DeleteForGood(dir.File("a.png")));
  EXPECT_FALSE(fs::exists(dir.File("a.png")));
  EXPECT_EQ(fileops::DeleteForGood(dir.File("a.png")).code, FileErrorCode::NotFound);
}
