/*
 * Queues the worker's reports under a lock and wakes the receiver's thread with one posted call
 * per batch. A question travels in the same queue, but its sender waits on a future that Answer or
 * Close fulfils. ChannelOwner turns the worker's callbacks into such reports.
 */
#include "progress_channel.h"

#include <utility>

#include <QMetaObject>
#include <QObject>

ProgressChannel::ProgressChannel(QObject* receiver, std::function<void()> onReports)
    : m_pReceiver(receiver), m_onReports(std::move(onReports)) {}

void ProgressChannel::Push(WorkerReport report) {
  std::lock_guard lock(m_mutex);
  PushLocked(std::move(report));
}

// The caller must hold m_mutex, which is not recursive; Ask does so already and therefore cannot
// use Push.
void ProgressChannel::PushLocked(WorkerReport report) {
  if (m_bClosed) return;
  m_reports.push_back(std::move(report));
  // Three reports pushed before the receiver runs cost one call, and its Take returns all three.
  if (m_bCallPosted) return;
  m_bCallPosted = true;
  QMetaObject::invokeMethod(m_pReceiver, m_onReports, Qt::QueuedConnection);
}

FileExistsAnswer ProgressChannel::Ask(const std::string& question) {
  std::future<FileExistsAnswer> answer;
  {
    std::lock_guard lock(m_mutex);
    if (m_bClosed) return {};
    m_question = std::make_shared<std::promise<FileExistsAnswer>>();
    answer = m_question->get_future();
    PushLocked({WorkerReport::Kind::Ask, question});
  }
  // Waits with the lock released, as Answer and Close need it to fulfil the promise.
  return answer.get();
}

std::deque<WorkerReport> ProgressChannel::Take() {
  std::lock_guard lock(m_mutex);
  // Reset together with emptying the queue, so the next report posts a new call.
  m_bCallPosted = false;
  return std::exchange(m_reports, {});
}

void ProgressChannel::Answer(const FileExistsAnswer& answer) {
  std::lock_guard lock(m_mutex);
  // Taking the promise out lets it be fulfilled once only; an answer after Close finds none and
  // does nothing.
  if (m_question) std::exchange(m_question, nullptr)->set_value(answer);
}

void ProgressChannel::Close() {
  std::lock_guard lock(m_mutex);
  m_bClosed = true;
  m_reports.clear();
  if (m_question) std::exchange(m_question, nullptr)->set_value({});
}

void ChannelOwner::AppendLog(const std::string& text) {
  m_channel->Push({WorkerReport::Kind::Log, text});
}

void ChannelOwner::AddResult(const std::string& path) {
  m_channel->Push({WorkerReport::Kind::Result, path});
}

void ChannelOwner::UpdateStatusText() { m_channel->Push({WorkerReport::Kind::Status, {}}); }

void ChannelOwner::SetProgressPos(int position) {
  m_channel->Push({WorkerReport::Kind::Progress, {}, position});
}

void ChannelOwner::PostConversionDone(int wParam) {
  m_channel->Push({WorkerReport::Kind::Done, {}, wParam});
}

FileExistsAnswer ChannelOwner::AskFileExists(const std::string& message) {
  return m_channel->Ask(message);
}
