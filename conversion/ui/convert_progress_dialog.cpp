/*
 * Shows one conversion run and steers it from the UI thread. The constructor builds the controls,
 * moves the job into state shared with the worker and starts the thread; from then on the worker's
 * reports arrive in TakeReports, which passes them to the log, the results, the progress bar or a
 * question. Closing goes through done and CloseRun, which raise the stop flag, rescue queued
 * results and shut the channel, so the thread can outlive the window without touching it.
 */
#include "convert_progress_dialog.h"

#include <atomic>
#include <utility>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>

#include "conversion_threads.h"
#include "conversion_worker.h"
#include "dialog_builder.h"
#include "file_exists_dialog.h"
#include "message_box.h"
#include "progress_channel.h"
#include "resource_ids.h"
#include "settings_table.h"

namespace ids = res::progress_dlg;

namespace {

// Also serves as state: DetailsOpen compares the button's text with this one, so the two captions
// must stay different.
const QString kDetailsClosed = QStringLiteral("详细信息 >>");
const QString kDetailsOpen = QStringLiteral("<< 详细信息");
const QString kStopText = QStringLiteral("停止");
const QString kQuitText = QStringLiteral("退出");
const QString kConverting = QStringLiteral("正在转换文件。请稍等");
const QString kFinished = QStringLiteral("转换已完成。");

// Log texts end their lines with "\r\n"; the log view wants "\n".
QString AsLines(QString text) { return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

}  // namespace

// What the worker shares with the dialog. The worker alone changes the job
// while it runs; the watermark font is the run's own copy, so the main
// dialog may change its font while a stopped run finishes its last file.
struct CConvertProgressDialog::RunState {
  ConversionJob job;
  LogFont stampFont;
  // Set by the UI thread while the worker runs, hence atomic.
  std::atomic<bool> stopRequested{false};
};

CConvertProgressDialog::CConvertProgressDialog(ConversionJob job, SettingsStore& store,
                                               QWidget* parent)
    : QDialog(parent),
      m_store(store),
      m_pResults(job.pResults),
      m_run(std::make_shared<RunState>()),
      m_runViewer(RunImageViewer) {
  res::BuildDialog(*this, res::dialog::kProgress);
  m_pViewResults = res::FindControlAs<QPushButton>(*this, ids::kViewResults);
  m_pStop = res::FindControlAs<QPushButton>(*this, ids::kStop);
  m_pDetails = res::FindControlAs<QPushButton>(*this, ids::kDetails);
  m_pStatus = res::FindControlAs<QLabel>(*this, ids::kStatus);
  m_pProgress = res::FindControlAs<QProgressBar>(*this, ids::kProgressBar);
  m_pAutoClose = res::FindControlAs<QCheckBox>(*this, ids::kAutoClose);
  m_pLog = res::FindControlAs<QPlainTextEdit>(*this, ids::kLog);
  connect(m_pDetails, &QPushButton::clicked, this, &CConvertProgressDialog::OnDetails);
  connect(m_pStop, &QPushButton::clicked, this, &CConvertProgressDialog::reject);
  connect(m_pViewResults, &QPushButton::clicked, this, &CConvertProgressDialog::OnViewResults);

  // Sizes are of the client area: the closed details keep the top third.
  m_nFullWidth = width();
  m_nFullHeight = height();
  // The product is cut to a whole number before it is taken off: of a height of 310, 207 go and
  // 103 stay.
  m_nSmallHeight = m_nFullHeight - static_cast<int>(height() * 0.67);

  m_pAutoClose->setChecked(settings::Read(m_store, settings::kAutoClose) != 0);
  const bool detailsOpen = settings::Read(m_store, settings::kProgress) != 0;
  m_pDetails->setText(detailsOpen ? kDetailsOpen : kDetailsClosed);
  setFixedSize(m_nFullWidth, detailsOpen ? m_nFullHeight : m_nSmallHeight);

  // The worker sees only the run's own state: the results are kept here.
  m_run->job = std::move(job);
  // The caller's list is touched on the UI thread alone, in AddResult; the worker's results come
  // as reports.
  m_run->job.pResults = nullptr;
  if (const LogFont* font = m_run->job.options.pStampFont) {
    m_run->stampFont = *font;
    // The moved job still points at the caller's font, so it is redirected to the copy, which
    // lives as long as the run's state.
    m_run->job.options.pStampFont = &m_run->stampFont;
  }
  m_channel = std::make_shared<ProgressChannel>(this, [this] { TakeReports(); });
  // Comes last, when the job and the channel are complete. The thread holds shared pointers to
  // both and not the dialog, which may be destroyed first.
  LaunchConversionThread([run = m_run, channel = m_channel] {
    ChannelOwner owner(channel);
    ConvertThreadProc(run->job, owner, run->stopRequested);
  });
}

// Covers a dialog destroyed without having been closed: the channel keeps a plain pointer to it
// and must be shut before it goes. After done this does nothing.
CConvertProgressDialog::~CConvertProgressDialog() { CloseRun(); }

bool CConvertProgressDialog::DetailsOpen() const { return m_pDetails->text() != kDetailsClosed; }

void CConvertProgressDialog::OnDetails() {
  if (!DetailsOpen()) {
    m_pDetails->setText(kDetailsOpen);
    // While the details are closed, log texts go to m_strLog only, so the view is filled afresh
    // from the whole log. That resets the scroll bar, which is why the position is restored
    // afterwards; the initial -1 is clamped to the top.
    m_pLog->setPlainText(AsLines(m_strLog));
    m_pLog->verticalScrollBar()->setValue(m_nScrollPos);
    setFixedSize(m_nFullWidth, m_nFullHeight);
    m_nScrollPos = -1;
  } else {
    m_nScrollPos = m_pLog->verticalScrollBar()->value();
    m_pDetails->setText(kDetailsClosed);
    setFixedSize(m_nFullWidth, m_nSmallHeight);
  }
}

void CConvertProgressDialog::TakeReports() {
  // Consecutive log texts go into the view as one insertion.
  QString shown;
  // Called before a finished run or a question is handled, so that the log on screen is up to date
  // when a message or dialog appears over it.
  const auto flush = [this, &shown] {
    if (!shown.isEmpty()) ShowInLog(std::exchange(shown, {}));
  };
  for (const WorkerReport& report : m_channel->Take()) {
    switch (report.kind) {
      case WorkerReport::Kind::Log: {
        const QString text = QString::fromStdString(report.text);
        m_strLog += text;
        if (DetailsOpen()) shown += text;
        break;
      }
      case WorkerReport::Kind::Result: AddResult(report.text); break;
      case WorkerReport::Kind::Status: UpdateStatusText(); break;
      case WorkerReport::Kind::Progress: m_pProgress->setValue(report.value); break;
      case WorkerReport::Kind::Done:
        flush();
        OnConversionDone(report.value);
        break;
      case WorkerReport::Kind::Ask:
        flush();
        AskFileExists(report.text);
        break;
    }
  }
  flush();
}

void CConvertProgressDialog::ShowInLog(const QString& text) {
  // A cursor of its own adds the text at the end, wherever the user has put the view's cursor.
  QTextCursor end(m_pLog->document());
  end.movePosition(QTextCursor::End);
  end.insertText(AsLines(text));
  m_pLog->moveCursor(QTextCursor::End);
  m_pLog->ensureCursorVisible();
}

void CConvertProgressDialog::UpdateStatusText() {
  // The dots move on at every fourth report: the first three show none, the fourth one, the 24th
  // six, and the 25th starts again with none.
  if (++m_nDots > 24) m_nDots = 0;
  m_pStatus->setText(kConverting + QString(m_nDots / 4, QLatin1Char('.')));
}

void CConvertProgressDialog::AddResult(const std::string& path) {
  if (m_pResults) m_pResults->push_back(path);
  if (!m_pViewResults->isEnabled()) m_pViewResults->setEnabled(true);
}

void CConvertProgressDialog::OnViewResults() {
  if (!m_pResults || m_pResults->empty()) return;
  // The viewer runs inside this call while reports keep arriving, so OnConversionDone can find the
  // flag set.
  m_bViewerOpen = true;
  m_runViewer(m_store, ViewerRequest::Results(*m_pResults));
  m_bViewerOpen = false;
}

void CConvertProgressDialog::OnConversionDone(int wParam) {
  // Read from the worker's own job, so the worker must have finished the summary before it posts
  // Done; the channel's lock then makes it visible here.
  m_strSummary = QString::fromStdString(m_run->job.strSummary);
  // A completion value of 0 keeps the window open even when closing by itself is ticked.
  if (m_pAutoClose->isChecked() && wParam != 0) {
    reject();
  } else {
    m_pStatus->setText(kFinished);
    m_pStop->setText(kQuitText);
  }
  // Over the viewer, where the user is looking.
  if (m_bViewerOpen) {
    QWidget* over = QApplication::activeModalWidget();
    ui::ShowMessage(over ? over : this, AsLines(kFinished + QStringLiteral("\r\n") + m_strSummary));
  }
}

void CConvertProgressDialog::AskFileExists(const std::string& message) {
  auto* question = new CFileExistsDialog(this);
  question->setAttribute(Qt::WA_DeleteOnClose);
  question->SetMessage(QString::fromStdString(message));
  // The answer is read as the question finishes, which also covers Escape and its close box, so
  // the waiting worker is released however the question ends.
  connect(question, &QDialog::finished, this,
          [this, question] { m_channel->Answer(question->Answer()); });
  m_pQuestion = question;
  // Returns at once, unlike exec, so this window goes on handling events while the worker waits.
  question->open();
}

void CConvertProgressDialog::done(int result) {
  // The settings are saved on the first close only; CloseRun sets the flag tested here.
  if (!m_bRunClosed) {
    CloseRun();
    settings::Write(m_store, settings::kProgress, DetailsOpen() ? 1 : 0);
    settings::Write(m_store, settings::kAutoClose, m_pAutoClose->isChecked() ? 1 : 0);
  }
  QDialog::done(result);
}

// Ends the run's contact with this window: a run still going is told to stop
// (it starts no further file and reports nothing more), the files it has
// written so far stay in the results, an open question is answered Cancel.
void CConvertProgressDialog::CloseRun() {
  if (m_bRunClosed) return;
  m_bRunClosed = true;
  // Raised before the question is answered below, so that a worker woken by that answer can
  // already see it.
  m_run->stopRequested.store(true, std::memory_order_release);
  // Comes before Close, which empties the queue. Reports of other kinds are dropped.
  for (const WorkerReport& report : m_channel->Take())
    if (report.kind == WorkerReport::Kind::Result) AddResult(report.text);
  if (CFileExistsDialog* question = m_pQuestion.data()) question->reject();
  // Also answers a question that was still queued and had no dialog yet.
  m_channel->Close();
}

void RunConvertProgressDialog(QWidget* parent, SettingsStore& store, ConversionJob job) {
  CConvertProgressDialog dialog(std::move(job), store, parent);
  dialog.exec();
}
