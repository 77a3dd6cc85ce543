#pragma once

#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>

#include "conversion_worker.h"

class QObject;

// One report of a run, as the worker made it.
struct WorkerReport {
  enum class Kind { Log, Result, Status, Progress, Done, Ask };
  Kind kind;
  std::string text;  // Log: the text; Result: the output path; Ask: the question
  int value = 0;     // Progress: the position; Done: the completion's wParam
};

// Carries a run's reports from the worker thread to the UI thread, in run
// order. Shared (std::shared_ptr) by the worker and the progress dialog, so
// either may end first.
//
// The worker pushes reports; when the queue was empty it posts one call of
// onReports to the receiver's thread, which takes everything queued by then,
// so a burst of reports is handled in one event-loop turn. A question blocks
// the worker until the UI thread answers it or the channel closes.
//
// m_mutex guards every member. Close() (UI thread, before the receiver is
// destroyed) ends all delivery: a report pushed later is dropped, a waiting
// question is answered Cancel. Posting happens under the lock, so nothing is
// ever posted to a receiver that is gone.
class ProgressChannel {
 public:
  ProgressChannel(QObject* receiver, std::function<void()> onReports);

  // Worker thread.
  void Push(WorkerReport report);
  FileExistsAnswer Ask(const std::string& question);

  // UI thread.
  std::deque<WorkerReport> Take();
  void Answer(const FileExistsAnswer& answer);
  void Close();

 private:
  void PushLocked(WorkerReport report);

  std::mutex m_mutex;
  QObject* m_pReceiver;
  std::function<void()> m_onReports;
  std::deque<WorkerReport> m_reports;
  bool m_bCallPosted = false;
  bool m_bClosed = false;
  std::shared_ptr<std::promise<FileExistsAnswer>> m_question;  // the one waiting, if any
};

// The worker's owner that sends everything through a channel.
class ChannelOwner : public ConversionOwner {
 public:
  explicit ChannelOwner(std::shared_ptr<ProgressChannel> channel) : m_channel(std::move(channel)) {}

  void AppendLog(const std::string& text) override;
  void AddResult(const std::string& path) override;
  void UpdateStatusText() override;
  void SetProgressPos(int position) override;
  void PostConversionDone(int wParam) override;
  FileExistsAnswer AskFileExists(const std::string& message) override;

 private:
  std::shared_ptr<ProgressChannel> m_channel;
};
