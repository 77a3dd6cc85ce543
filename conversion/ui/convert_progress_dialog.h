#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QDialog>
#include <QPointer>
#include <QString>

#include "conversion_job.h"
#include "viewer_request.h"

class CFileExistsDialog;
class ProgressChannel;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class SettingsStore;

// The window of one conversion run: an animated status line, a progress bar,
// the run's log behind "详细信息 >>", "完成后关闭", Stop (later Quit) and View
// results. It starts the run's worker thread when it is made.
//
// The worker never waits for this window except to have a question answered:
// its reports travel through a ProgressChannel and are handled here, on the
// UI thread, in run order. The job, the stop flag and the channel are shared
// with the worker, so closing the window never waits for it: Stop, Escape and
// the close box tell the run to stop and close at once; the worker ends
// after the file in progress, reporting nothing more.
//
// View results opens the viewer on the results list itself while the run
// goes on: results are appended here, on the UI thread, between the viewer's
// events, so the viewer's reads and the appends never overlap.
class CConvertProgressDialog : public QDialog {
 public:
  // Takes the job; the written files are appended to *job.pResults (the
  // caller's list, which must outlive the dialog). Reads "AutoClose" and
  // "Progress" now and writes them when the dialog closes.
  CConvertProgressDialog(ConversionJob job, SettingsStore& store, QWidget* parent = nullptr);
  ~CConvertProgressDialog() override;

  // The whole log of the run so far, with its "\r\n" line ends.
  const QString& Log() const { return m_strLog; }
  bool IsViewerOpen() const { return m_bViewerOpen; }

  // Runs the viewer of View results; replaceable for tests.
  void SetViewerRunner(ViewerRunner runner) { m_runViewer = std::move(runner); }

  // Every way of closing (Stop, Quit, Escape, the close box, closing by
  // itself) comes here.
  void done(int result) override;

 private:
  struct RunState;

  void OnDetails();
  bool DetailsOpen() const;
  void TakeReports();
  void ShowInLog(const QString& text);
  void UpdateStatusText();
  void AddResult(const std::string& path);
  void OnViewResults();
  void OnConversionDone(int wParam);
  void AskFileExists(const std::string& message);
  void CloseRun();

  SettingsStore& m_store;
  std::vector<std::string>* m_pResults;
  std::shared_ptr<RunState> m_run;
  std::shared_ptr<ProgressChannel> m_channel;

  QString m_strLog;
  QString m_strSummary;  // the run's summary line, once it has ended
  int m_nFullWidth = 0;
  int m_nFullHeight = 0;
  int m_nSmallHeight = 0;
  int m_nScrollPos = -1;  // log lines scrolled when the details were closed; -1 none
  int m_nDots = 0;        // 0..24: the status line shows m_nDots / 4 full stops
  bool m_bRunClosed = false;
  bool m_bViewerOpen = false;  // the viewer of View results is running
  ViewerRunner m_runViewer;

  QPushButton* m_pViewResults;
  QPushButton* m_pStop;
  QPushButton* m_pDetails;
  QLabel* m_pStatus;
  QProgressBar* m_pProgress;
  QCheckBox* m_pAutoClose;
  QPlainTextEdit* m_pLog;
  QPointer<CFileExistsDialog> m_pQuestion;
};

// Runs the progress dialog of a job modally over the parent.
void RunConvertProgressDialog(QWidget* parent, SettingsStore& store, ConversionJob job);
