/*
 * Runs the destination combo box through sessions against a settings file in a temporary folder.
 * Stored values are loaded first, then folders are chosen through a scripted picker, and the items
 * and selection that result are compared with the expected ones. The saving test hands its list on
 * through the store alone, so a fresh combo box loaded from it stands for the next start of the
 * program. The last test fills a combo box by hand, because the folder where browsing starts
 * depends on its current text and not on the store.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <QComboBox>
#include <QDir>
#include <QSettings>

#include "destination_history.h"
#include "folder_dialog.h"
#include "settings_store.h"
#include "settings_table.h"
#include "temp_dir.h"

namespace {

QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

QStringList Items(const QComboBox& combo) {
  QStringList items;
  for (int i = 0; i < combo.count(); ++i) items << combo.itemText(i);
  return items;
}

// What a combo shows: its items and the selected item's text (empty: none).
struct Shown {
  QStringList items;
  QString selected;
};

// With no current item the index is -1 and the selected text is a null string, which compares
// equal to the "" used for none in the table.
Shown ShownBy(const QComboBox& combo) {
  return {Items(combo), combo.currentIndex() >= 0 ? combo.currentText() : QString()};
}

}  // namespace

TEST(DestinationHistory, ExamplesOfLoadingBrowsingAndSaving) {
  struct Case {
    const char* name;
    std::map<std::string, const char*> stored;  // settings before the program starts
    std::vector<const char*> browsed;           // folders chosen in turn; "" cancels
    QStringList items;                          // the list afterwards
    const char* selected;                       // "" for none
  };
  // A new folder goes in directly below the first item: D:\out and then E:\pics leave E:\pics at
  // index 1 and D:\out at index 2. A stored OutDir needs only to match the beginning of an item:
  // d:\OUT selects D:\out\b, while d:\OUT\a is passed over because it is the first item. Browsing
  // is stricter and compares whole paths with their letter case.
  const Case cases[] = {
      {"first run", {}, {}, {Q("源目录")}, "源目录"},
      {"two folders, newest first",
       {},
       {"D:\\out", "E:\\pics"},
       {Q("源目录"), "E:\\pics", "D:\\out"},
       "E:\\pics"},
      {"a listed folder is only selected",
       {{"OutputDir2", "D:\\out"}, {"OutputDir3", "E:\\pics"}},
       {"E:\\pics"},
       {Q("源目录"), "D:\\out", "E:\\pics"},
       "E:\\pics"},
      {"the beginning of a listed folder is a new item",
       {{"OutputDir2", "D:\\pics\\2005"}},
       {"D:\\pics"},
       {Q("源目录"), "D:\\pics", "D:\\pics\\2005"},
       "D:\\pics"},
      {"another letter case is another folder",
       {{"OutputDir2", "D:\\out"}},
       {"d:\\out"},
       {Q("源目录"), "d:\\out", "D:\\out"},
       "d:\\out"},
      {"cancel changes nothing",
       {{"OutputDir2", "D:\\out"}, {"OutDir", "D:\\out"}},
       {""},
       {Q("源目录"), "D:\\out"},
       "D:\\out"},
      {"stored destination selected ignoring case, from the second item on",
       {{"OutputDir1", "d:\\OUT\\a"}, {"OutputDir2", "D:\\out\\b"}, {"OutDir", "d:\\OUT"}},
       {},
       {"d:\\OUT\\a", "D:\\out\\b"},
       "D:\\out\\b"},
      {"stored destination not listed: none selected",
       {{"OutDir", "F:\\gone"}},
       {},
       {Q("源目录")},
       ""},
      {"a value after an empty one has no place",
       {{"OutputDir3", "F:\\late"}, {"OutputDir2", ""}},
       {},
       {Q("源目录")},
       "源目录"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    SettingsStore store(QString::fromStdString(dir.File("settings.ini")));
    // The map hands the names over in sorted order, whatever order a case lists them in, so no
    // case can depend on the order of writing.
    for (const auto& [name, value] : c.stored)
      store.WriteProfileString(Q("Settings2"), QString::fromStdString(name), Q(value));

    QComboBox combo;
    LoadDestinationHistory(combo, store);
    for (const char* folder : c.browsed) {
      // Taken anew before each choice, because the choice itself changes the selection that the
      // start folder comes from.
      const QString expectedStart = BrowseStartFolder(combo);
      // Lives for one pass of the loop, as its callback refers to the folder and start of that
      // pass.
      ScopedFolderPicker picker(
          [&](QWidget*, const QString& title, const QString& start, unsigned) {
            EXPECT_EQ(title, Q("选择目标文件夹"));
            EXPECT_EQ(start, expectedStart);
            return Q(folder);
          });
      BrowseDestination(combo, nullptr);
    }
    const Shown shown = ShownBy(combo);
    EXPECT_EQ(shown.items, c.items);
    EXPECT_EQ(shown.selected, Q(c.selected));
  }
}

TEST(DestinationHistory, SavesTheFirstFiveItemsForTheNextStart) {
  TempDir dir;
  SettingsStore store(QString::fromStdString(dir.File("settings.ini")));
  // A value beyond the places a short list fills, to show that saving three items does not clear
  // the rest.
  store.WriteProfileString(Q("Settings2"), Q("OutputDir5"), Q("kept"));

  // Two folders: "OutputDir1" to "OutputDir3" are written, the others kept.
  QComboBox two;
  LoadDestinationHistory(two, store);
  for (const char* folder : {"D:\\out", "E:\\pics"}) {
    ScopedFolderPicker picker(
        [&](QWidget*, const QString&, const QString&, unsigned) { return Q(folder); });
    BrowseDestination(two, nullptr);
  }
  SaveDestinationHistory(two, store);
  const auto stored = [&](int i) { return settings::Read(store, settings::OutputDir(i)); };
  // Three items fill places 1 to 3, place 4 was never written and reads as empty, and place 5
  // still holds its earlier value.
  EXPECT_EQ(QStringList({stored(1), stored(2), stored(3), stored(4), stored(5)}),
            QStringList({Q("源目录"), Q("E:\\pics"), Q("D:\\out"), QString(), Q("kept")}));

  // Six folders: the source folder entry and the four newest survive.
  QComboBox six;
  LoadDestinationHistory(six, store);
  for (const char* folder : {"/f1", "/f2", "/f3", "/f4", "/f5", "/f6"}) {
    ScopedFolderPicker picker(
        [&](QWidget*, const QString&, const QString&, unsigned) { return Q(folder); });
    BrowseDestination(six, nullptr);
  }
  // Loading gives three items, since the empty fourth place ends the list before "kept" is
  // reached. Six new folders make nine: the list has no limit of five while it is in use.
  EXPECT_EQ(six.count(), 9);
  SaveDestinationHistory(six, store);
  QComboBox next;
  LoadDestinationHistory(next, store);
  // The nine items begin with the source entry and /f6 down to /f3, so the cut after five drops
  // /f2, /f1 and both older folders.
  EXPECT_EQ(Items(next), QStringList({Q("源目录"), "/f6", "/f5", "/f4", "/f3"}));
}

// The picker opens in the destination itself, or at home for "源目录" and
// anything that is no folder (never in the program's working folder).
TEST(DestinationHistory, BrowsingStartsInTheDestinationOrAtHome) {
  const TempDir out;
  QComboBox combo;
  combo.addItems(
      {Q("源目录"), QString::fromStdString(out.Path()), QString::fromStdString(out.File("gone"))});
  const QString expected[] = {QDir::homePath(), QString::fromStdString(out.Path()),
                              QDir::homePath()};
  // Starts at -1 to cover a combo box with nothing selected, which has no entry in the expected
  // array.
  for (int i = -1; i < combo.count(); ++i) {
    combo.setCurrentIndex(i);
    EXPECT_EQ(BrowseStartFolder(combo), i < 0 ? QDir::homePath() : expected[i]) << i;
  }
}
