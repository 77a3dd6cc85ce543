/*
 * Turns the worker's calls into terminal output and keeps the counts that decide whether the run
 * succeeded. AppendLog recognises source, error and summary texts by their prefixes, and from them
 * come the file in progress, the failures and the bar's position. Text for either output stream
 * goes through Write, which takes the bar off first; most callers then draw it again. Finish must
 * come last, to remove the bar and close an open line.
 */
#include "terminal_owner.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#ifndef _WIN32
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace {

// These prefixes must match the worker's log texts byte for byte; if they drift apart, files,
// failures and the summary are no longer noticed.
constexpr char kSourcePrefix[] = "从: ";
constexpr char kErrorPrefix[] = "  错误: ";
constexpr char kSummaryPrefix[] = "\r\n总计文件: ";

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Log texts end their lines with "\r\n"; the C library writes "\n" as the
// platform's line end (text mode on Windows adds the "\r").
std::string NativeLines(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  // Drops a "\r" only directly before "\n": "a\r\nb" becomes "a\nb", while a lone "\r" stays.
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  return out;
}

// The width of the terminal a stream writes to; 80 when it does not say.
int TerminalColumns(FILE* stream) {
#ifndef _WIN32
  struct winsize size {};
  if (ioctl(fileno(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
#else
  (void)stream;
#endif
  return 80;
}

std::string Clock(double seconds) {
  // Rounds before splitting, so 59.6 seconds gives "1:00" and not "0:60". Minutes are not turned
  // into hours: 3700 seconds gives "61:40".
  const long s = std::lround(seconds);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%ld:%02ld", s / 60, s % 60);
  return buf;
}

}  // namespace

TerminalOwner::TerminalOwner(Streams streams, LogDetail detail, size_t fileCount)
    : m_streams(streams),
      m_quiet(detail == LogDetail::Quiet),
      m_verbose(detail == LogDetail::Verbose),
      m_fileCount(fileCount) {}

void TerminalOwner::Write(FILE* stream, const std::string& text) {
  // Standard output often shares the terminal with the bar, so text for either stream would
  // otherwise land on the bar's line.
  if (stream == m_streams.err || stream == m_streams.out) ClearBar();
  const std::string native = NativeLines(text);
  std::fwrite(native.data(), 1, native.size(), stream);
  std::fflush(stream);
  if (stream == m_streams.out && !native.empty()) m_outLineOpen = native.back() != '\n';
}

void TerminalOwner::AppendLog(const std::string& text) {
  if (StartsWith(text, kSourcePrefix)) {
    ++m_filesStarted;
    m_currentFailed = false;
    m_currentSourceLine = text;
    m_currentSource = text.substr(std::strlen(kSourcePrefix));
    while (!m_currentSource.empty() &&
           (m_currentSource.back() == '\n' || m_currentSource.back() == '\r'))
      m_currentSource.pop_back();
  } else if (StartsWith(text, kErrorPrefix)) {
    // A file with several error lines counts as one failure. In quiet mode its source line has not
    // been printed yet, so it goes out before the first error.
    if (!m_currentFailed) {
      ++m_failedFiles;
      if (m_quiet) Write(m_streams.err, m_currentSourceLine);
    }
    m_currentFailed = true;
    if (m_quiet) Write(m_streams.err, text);
  } else if (StartsWith(text, kSummaryPrefix)) {
    // A stored summary also marks the end of the run: DrawBar then counts the last file as done,
    // and RanToEnd requires it.
    m_summary = text;
  }
  if (!m_quiet) Write(m_streams.out, text);
  DrawBar();
}

void TerminalOwner::ReportFailureReason(const FileResult& reason) {
  if (reason.text.empty()) return;
  Write(m_streams.err, "quorvane-cli: " + m_currentSource + ": " + reason.text + "\n");
  DrawBar();
}

void TerminalOwner::ReportOverBudget(uint64_t neededBytes, uint64_t budgetBytes) {
  // Rounds up to whole MiB: 1048576 bytes give 1, 1048577 give 2.
  const auto mib = [](uint64_t bytes) { return std::to_string((bytes + (1u << 20) - 1) >> 20); };
  Write(m_streams.err, "quorvane-cli: " + m_currentSource + ": needs " + mib(neededBytes) +
                           " MiB, more than the memory budget of " + mib(budgetBytes) +
                           " MiB; converted alone\n");
  DrawBar();
}

void TerminalOwner::AddResult(const std::string& path) { m_results.push_back(path); }

void TerminalOwner::ReportMetadata(const MetadataReport& report) {
  if (m_verbose) Write(m_streams.out, "  metadata: " + DescribeMetadata(report) + "\r\n");
}

// The position is ignored; the bar is worked out from the files started.
void TerminalOwner::SetProgressPos(int) { DrawBar(); }

void TerminalOwner::PostConversionDone(int) { m_done = true; }

FileExistsAnswer TerminalOwner::AskFileExists(const std::string& message) {
  for (;;) {
    Write(m_streams.err,
          message + "\r\n[o] 覆盖  [r] 自动重命名  [c] 取消 (大写字母: 为该任务保存该设置) ? ");
    int c = std::fgetc(m_streams.in);
    while (c == ' ' || c == '\t') c = std::fgetc(m_streams.in);
    // Reads away the rest of the line, so that "oops" counts as "o" and its other letters do not
    // answer the next question. An empty line matches no case and asks again.
    int rest = c;
    while (rest != '\n' && rest != EOF) rest = std::fgetc(m_streams.in);
    // At the end of input asking again would loop forever, so this answers without a policy, as
    // "c" does, and remembers nothing.
    if (c == EOF) return FileExistsAnswer{std::nullopt, false};
    const bool remember = std::isupper(c) != 0;
    switch (std::tolower(c)) {
      case 'o': return FileExistsAnswer{OverwritePolicy::Overwrite, remember};
      case 'r': return FileExistsAnswer{OverwritePolicy::AutoRename, remember};
      case 'c': return FileExistsAnswer{std::nullopt, remember};
      default: break;  // ask again
    }
  }
}

void TerminalOwner::DrawBar() {
  // The check for zero files also protects the division by m_fileCount below.
  if (!m_streams.progressBar || m_quiet || m_fileCount == 0) return;
  // The file in progress is done once the next one starts or the run ends.
  const size_t done = m_filesStarted - (m_filesStarted > 0 && m_summary.empty() ? 1 : 0);
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
  const double rate = elapsed > 0 ? static_cast<double>(done) / elapsed : 0;
  char speed[64];
  std::snprintf(speed, sizeof speed, "  %.1f img/s", rate);
  std::string tail = std::to_string(done) + "/" + std::to_string(m_fileCount) + speed;
  // With 10 of 30 files done in 20 seconds the rate is 0.5, so the remaining 20 files show "0:40
  // left". Before the first file is done there is no estimate.
  if (rate > 0) tail += "  " + Clock(static_cast<double>(m_fileCount - done) / rate) + " left";

  // One line that never reaches the last column, so the terminal does not
  // wrap it and "\r" returns to its start; the bar shrinks first.
  const int columns = TerminalColumns(m_streams.err);
  // The 3 is for the brackets and the space. With a tail of 30 characters, 80 columns give the
  // full 30 and 50 columns give 16; under 5 the bar is left out.
  const int barWidth = std::min(30, columns - 1 - static_cast<int>(tail.size()) - 3);
  std::string line = "\r";
  if (barWidth >= 5) {
    const auto filled =
        static_cast<size_t>(static_cast<double>(barWidth) * static_cast<double>(done) /
                            static_cast<double>(m_fileCount));
    line.append(1, '[').append(filled, '#').append(barWidth - filled, '.').append("] ");
  }
  line.append(tail);
  const size_t visible = columns > 1 ? static_cast<size_t>(columns - 1) : line.size();
  // The leading "\r" takes no column, hence the one added and subtracted.
  if (line.size() - 1 > visible) line.resize(visible + 1);
  // Erases what a longer earlier line left behind; added after the cut so that the sequence stays
  // whole.
  line.append("\x1b[K");
  std::fwrite(line.data(), 1, line.size(), m_streams.err);
  std::fflush(m_streams.err);
  m_barShown = true;
}

void TerminalOwner::ClearBar() {
  // Keeps escape sequences out of an error stream on which no bar was drawn.
  if (!m_barShown) return;
  std::fputs("\r\x1b[K", m_streams.err);
  std::fflush(m_streams.err);
  m_barShown = false;
}

void TerminalOwner::Finish() {
  ClearBar();
  // The summary has no line end of its own; a text stream's last line needs one.
  if (m_outLineOpen) Write(m_streams.out, "\n");
}
