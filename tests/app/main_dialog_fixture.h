#pragma once

// The main dialog on a test's own settings, with Start and the viewer's
// openers recorded instead of run, and the message boxes it shows.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QComboBox>
#include <QLineEdit>
#include <QSettings>

#include "dialog_builder.h"
#include "dialog_driver.h"
#include "main_dialog.h"
#include "report_list_ctrl.h"
#include "resource_ids.h"
#include "settings_store.h"
#include "settings_table.h"
#include "temp_dir.h"

namespace ids = res::main_dlg;

inline QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

inline const QString kNotInteger = Q("请输入一个整数。");
inline const QString kQualityRange = Q("请输入一个介于 0 和 100 之间的整数。");
inline const QString kSizeRange = Q("请输入一个介于 0 和 2147483647 之间的整数。");
inline const QString kSelectFirst = Q("请先选择文件!");

// A viewer an opener ran: the request and the list as it was handed over.
struct OpenedViewer {
  ViewerRequest request;
  std::vector<std::string> paths;
};

class MainDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { store = std::make_unique<SettingsStore>(IniPath()); }

  QString IniPath() const { return QString::fromStdString(dir.File("settings.ini")); }

  // A main dialog on the test's settings whose Start records the job
  // instead of running it, and whose viewers are recorded too.
  std::unique_ptr<CMainDialog> Open() {
    auto dialog = std::make_unique<CMainDialog>(*store);
    dialog->SetProgressRunner(
        [this](QWidget*, SettingsStore&, ConversionJob job) { jobs.push_back(std::move(job)); });
    RecordViewers(*dialog);
    return dialog;
  }
  void RecordViewers(CMainDialog& dialog) {
    dialog.SetViewerRunner([this](SettingsStore&, const ViewerRequest& request) {
      viewers.push_back({request, *request.paths});
    });
  }

  // Fills the selected images list with rows whose column 5 is the path.
  static void Select(CMainDialog& dialog, const std::vector<std::string>& paths) {
    auto* list = res::FindControlAs<CReportListCtrl>(dialog, ids::kSelectedList);
    for (const std::string& path : paths) {
      const QString full = QString::fromStdString(path);
      list->AppendRow({full.section('/', -1), "0", "", "", "0x0", full});
    }
  }

  template <class T = QWidget>
  static T* Control(const CMainDialog& dialog, int id) {
    T* control = res::FindControlAs<T>(dialog, id);
    EXPECT_NE(control, nullptr) << id;
    return control;
  }
  static bool Enabled(const CMainDialog& dialog, int id) {
    return Control(dialog, id)->isEnabled();
  }
  static void SetText(const CMainDialog& dialog, int id, const char* text) {
    Control<QLineEdit>(dialog, id)->setText(Q(text));
  }
  // A choice in a combo box as the user makes it.
  static void Choose(const CMainDialog& dialog, int id, int index) {
    auto* combo = Control<QComboBox>(dialog, id);
    combo->setCurrentIndex(index);
    emit combo->activated(index);
  }

  void Store(const settings::IntSetting& setting, int value) {
    settings::Write(*store, setting, value);
  }

  // Every value in the settings file.
  QStringList StoredKeys() {
    store->Sync();
    return QSettings(IniPath(), QSettings::IniFormat).allKeys();
  }
  QVariant StoredValue(const char* name) {
    store->Sync();
    return QSettings(IniPath(), QSettings::IniFormat).value(Q("Settings2/") + Q(name));
  }

  TempDir dir;
  std::unique_ptr<SettingsStore> store;
  RecordedMessages messages;
  std::vector<ConversionJob> jobs;
  std::vector<OpenedViewer> viewers;
};
