#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "terminal_owner.h"

namespace {

// A stream in memory that can be read back.
class CapturedStream {
 public:
  CapturedStream() : m_file(std::tmpfile()) {}
  ~CapturedStream() { std::fclose(m_file); }
  CapturedStream(const CapturedStream&) = delete;
  CapturedStream& operator=(const CapturedStream&) = delete;

  FILE* File() const { return m_file; }
  std::string Text() const {
    std::fflush(m_file);
    std::string text;
    std::rewind(m_file);
    for (int c; (c = std::fgetc(m_file)) != EOF;) text += static_cast<char>(c);
    return text;
  }

 private:
  FILE* m_file;
};

// A run of two files, one of them failing, as the worker reports it.
void ReportRun(TerminalOwner& owner) {
  owner.AppendLog("从: a.jpg\r\n");
  owner.AppendLog("  到: out/a.jpg\r\n");
  owner.AddResult("out/a.jpg");
  owner.SetProgressPos(50);
  owner.AppendLog("从: b.jpg\r\n");
  owner.AppendLog("  错误: 打开文件错误。\r\n");
  owner.AppendLog("\r\n总计文件: 2; 已转换: 1; 错误: 1。");
  owner.PostConversionDone(1);
  owner.Finish();
}

// The progress line's states: each drawing starts at the line's start and
// clears what is left of it.
std::vector<std::string> ProgressLines(const std::string& err) {
  std::vector<std::string> lines;
  for (size_t p = 0; (p = err.find('\r', p)) != std::string::npos; ++p) {
    const size_t end = err.find("\x1b[K", p);
    if (end != std::string::npos && end > p + 1) lines.push_back(err.substr(p + 1, end - p - 1));
  }
  return lines;
}

}  // namespace

TEST(TerminalOwner, TheProgressLineStaysBelowTheLogOnATerminal) {
  // Standard output and standard error on one terminal.
  CapturedStream terminal;
  TerminalOwner owner({terminal.File(), terminal.File(), stdin, true}, LogDetail::Log, 2);
  ReportRun(owner);
  const std::string text = terminal.Text();

  const std::vector<std::string> lines = ProgressLines(text);
  ASSERT_FALSE(lines.empty()) << text;
  EXPECT_NE(lines.front().find("0/2"), std::string::npos) << lines.front();
  EXPECT_NE(lines.back().find("2/2"), std::string::npos) << lines.back();
  EXPECT_NE(lines.back().find(" img/s"), std::string::npos) << lines.back();
  for (const std::string& line : lines) EXPECT_LT(line.size(), 80u) << line;

  // A progress line is always wiped ("\r" then clear) before the log goes
  // on, so the log reads exactly as without a terminal; nothing is left at
  // the end.
  std::string log;
  for (size_t p = 0; p < text.size();) {
    if (text[p] == '\r' && text.find("\x1b[K", p) != std::string::npos) {
      const size_t end = text.find("\x1b[K", p) + 3;
      const bool wipe = end == p + 4;
      EXPECT_TRUE(wipe || end == text.size() || text[end] == '\r')
          << "log written over the progress line";
      p = end;
    } else {
      log += text[p++];
    }
  }
  EXPECT_EQ(log,
            "从: a.jpg\n  到: out/a.jpg\n从: b.jpg\n  错误: 打开文件错误。\n\n"
            "总计文件: 2; 已转换: 1; 错误: 1。\n");
}

TEST(TerminalOwner, WithoutATerminalOrWithQuietThereIsNoProgressLine) {
  for (const bool quiet : {false, true}) {
    CapturedStream out, err;
    TerminalOwner owner({out.File(), err.File(), stdin, quiet},
                        quiet ? LogDetail::Quiet : LogDetail::Log, 2);
    owner.AppendLog("从: a.jpg\r\n");
    owner.AppendLog("  到: out/a.jpg\r\n");
    owner.AppendLog("\r\n总计文件: 1; 已转换: 1; 错误: 0。");
    owner.PostConversionDone(1);
    owner.Finish();
    EXPECT_EQ(err.Text(), "") << quiet;
    EXPECT_EQ(out.Text().empty(), quiet);
  }
}
