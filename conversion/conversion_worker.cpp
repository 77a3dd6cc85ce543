#include "conversion_worker.h"

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <vector>

#include "atomic_file.h"
#include "file_conversion.h"
#include "file_operations.h"
#include "memory_budget.h"
#include "output_naming.h"
#include "prepare_pool.h"

namespace {

constexpr const char* kLogFrom = "从: ";
constexpr const char* kLogTo = "  到: ";
constexpr const char* kLogEnd = "\r\n";
constexpr const char* kErrMissing = "  错误: 文件不存在。\r\n";
constexpr const char* kErrOpen = "  错误: 打开文件错误。\r\n";
constexpr const char* kErrConvert = "  错误: 转换文件错误!\r\n";
constexpr const char* kErrSave = "  错误: 保存文件错误!\r\n";
constexpr const char* kWarnIncomplete = "  警告: 文件不完整。\r\n";

std::string PagesWarning(int32_t pages) {
  return "  警告: 文件共 " + std::to_string(pages) + " 页, 只转换了第一页。\r\n";
}

std::string FileExistsMessage(const std::string& path) {
  return "文件 \"" + path + "\" 已存在!\r\n\r\n请选择你想要的设置。";
}

std::string SummaryText(size_t count, size_t errors) {
  return "\r\n总计文件: " + std::to_string(count) + "; 已转换: " + std::to_string(count - errors) +
         "; 错误: " + std::to_string(errors) + "。";
}

// Passes reports on to the owner until a stop is requested, and from then on
// drops them, so nothing is reported after the request.
class GuardedOwner {
 public:
  GuardedOwner(ConversionOwner& owner, const std::atomic<bool>& stop)
      : m_owner(owner), m_stop(stop) {}

  bool Stopped() const { return m_stop.load(std::memory_order_acquire); }
  void AppendLog(const std::string& text) {
    if (!Stopped()) m_owner.AppendLog(text);
  }
  void AddResult(const std::string& path) {
    if (!Stopped()) m_owner.AddResult(path);
  }
  void UpdateStatusText() {
    if (!Stopped()) m_owner.UpdateStatusText();
  }
  void SetProgressPos(int position) {
    if (!Stopped()) m_owner.SetProgressPos(position);
  }
  void PostConversionDone(int wParam) {
    if (!Stopped()) m_owner.PostConversionDone(wParam);
  }
  FileExistsAnswer AskFileExists(const std::string& message) {
    return Stopped() ? FileExistsAnswer{} : m_owner.AskFileExists(message);
  }
  void ReportFailureReason(const FileResult& reason) {
    if (!Stopped()) m_owner.ReportFailureReason(reason);
  }
  void ReportMetadata(const MetadataReport& report) {
    if (!Stopped() && !report.Empty()) m_owner.ReportMetadata(report);
  }
  void ReportOverBudget(uint64_t neededBytes, uint64_t budgetBytes) {
    if (!Stopped()) m_owner.ReportOverBudget(neededBytes, budgetBytes);
  }

 private:
  ConversionOwner& m_owner;
  const std::atomic<bool>& m_stop;
};

// How the ordered stage left one file.
enum class FileEnd { Next, Cancelled, Stopped };

// The ordered stage of a run: everything observable (log, naming, conflicts,
// writing, results, progress) happens here, file by file in source order,
// on the results of PrepareFile, which the pool makes ahead on its threads.
class ConversionRun {
 public:
  ConversionRun(ConversionJob& job, ConversionOwner& owner, const std::atomic<bool>& stop,
                unsigned threads)
      : m_job(job),
        m_owner(owner, stop),
        m_options(job.options),
        m_sources(DescribeSources(job.sources)),
        m_count(m_sources.size()),
        m_namingCount(job.nNamingCount != 0 ? job.nNamingCount : m_count),
        m_outputFolders(job.outputFolders),
        m_budget(job.nMemoryBudget != 0 ? job.nMemoryBudget : DefaultMemoryBudget()),
        m_pool(m_sources, DestinationFolders(), m_options, m_budget, threads) {}

  void Run() {
    for (size_t index = 0; index < m_count; ++index) {
      if (m_owner.Stopped()) return;
      switch (ConvertOne(index)) {
        case FileEnd::Next: break;
        case FileEnd::Cancelled: m_owner.PostConversionDone(1); return;
        case FileEnd::Stopped: return;
      }
    }
    if (m_owner.Stopped()) return;
    m_job.strSummary = SummaryText(m_count, m_errors);
    m_owner.AppendLog(m_job.strSummary);
    m_owner.PostConversionDone(1);
  }

 private:
  FileEnd ConvertOne(size_t index) {
    m_owner.UpdateStatusText();
    const SourceFile& source = m_sources[index];
    m_owner.AppendLog(kLogFrom + source.path + kLogEnd);
    if (!FileExists(source.path)) {
      m_pool.Skip(index);
      return Fail({kErrMissing});
    }

    PreparePool::Taken taken = m_pool.Take(index);
    if (taken.plannedBytes > m_budget) m_owner.ReportOverBudget(taken.plannedBytes, m_budget);
    PreparedFile& file = taken.file;
    m_job.nOutputType = file.sourceType;
    if (file.failure == FileFailure::SourceLoad) return Fail({kErrOpen});
    LogWarnings(file.warnings);

    std::string output = MakeOutputName(m_job, source, m_namingCount, OutputFolder(index));
    if (FileExists(output)) {
      const FileEnd settled = SettleConflict(output);
      if (settled != FileEnd::Next) return settled;
    }

    // Read before the output may replace the source.
    m_sourceDate = m_options.bKeepDates ? fileops::ModificationTime(source.path) : std::nullopt;
    const FileEnd produced = Produce(file, source, output);
    if (produced != FileEnd::Next) return produced;
    SetProgress(index);
    return FileEnd::Next;
  }

  // Right after the source's line: what the user should know of the source
  // although it converts.
  void LogWarnings(const FileWarnings& warnings) {
    if (warnings.incomplete) m_owner.AppendLog(kWarnIncomplete);
    if (warnings.pages > 1) m_owner.AppendLog(PagesWarning(warnings.pages));
  }

  const std::string& OutputFolder(size_t index) const {
    if (index < m_outputFolders.size() && !m_outputFolders[index].empty())
      return m_outputFolders[index];
    return m_options.szOutDir;
  }

  // The folder each source's output goes to, whatever its name turns out to be.
  std::vector<std::string> DestinationFolders() const {
    std::vector<std::string> folders;
    folders.reserve(m_count);
    for (size_t i = 0; i < m_count; ++i) {
      const std::string& outDir = OutputFolder(i);
      folders.push_back(outDir.empty() ? m_sources[i].folder : outDir);
    }
    return folders;
  }

  // With bKeepDates the output gets the source's modification time. A file
  // system that refuses it keeps the output as written.
  void KeepDate(const std::string& output) const {
    if (m_sourceDate) fileops::SetModificationTime(output, *m_sourceDate);
  }

  // Under Overwrite the existing file stays until the new one replaces it.
  FileEnd SettleConflict(std::string& output) {
    OverwritePolicy policy = m_options.nOverwrite;
    if (policy == OverwritePolicy::Ask) {
      const FileExistsAnswer answer = m_owner.AskFileExists(FileExistsMessage(output));
      if (m_owner.Stopped()) return FileEnd::Stopped;
      if (!answer.choice) return FileEnd::Cancelled;
      policy = *answer.choice;
      if (answer.bRemember) m_options.nOverwrite = policy;
    }
    if (policy == OverwritePolicy::AutoRename) output = MakeAutoRename(output);
    return FileEnd::Next;
  }

  FileEnd Produce(PreparedFile& file, const SourceFile& source, const std::string& output) {
    switch (file.kind) {
      case ProduceKind::Copy: return Copy(source.path, output);
      case ProduceKind::Animation:
        for (int i = 0; i < file.statusSteps; ++i) m_owner.UpdateStatusText();
        break;
      case ProduceKind::StillImage: break;
    }
    switch (file.failure) {
      case FileFailure::None: return Place(file, output);
      case FileFailure::FrameLoad: return Fail({kErrOpen, kErrConvert, kErrSave});
      case FileFailure::Transform: return Fail({kErrConvert, kErrSave});
      case FileFailure::Encode:
        if (!file.writeFailure) return FailWriting(file.writeFailure);
        break;
      case FileFailure::SourceLoad: break;
    }
    return Fail({kErrSave});
  }

  // A renaming-only copy is not logged beyond its source line; an output that
  // is the source itself needs nothing at all.
  FileEnd Copy(const std::string& source, const std::string& output) {
    if (m_owner.Stopped()) return FileEnd::Stopped;
    if (output == source) return FileEnd::Next;
    const FileResult copied = ShellCopyFile(source, output);
    if (!copied) return FailWriting(copied);
    KeepDate(output);
    return FileEnd::Next;
  }

  // The prepared output, complete and synced in its temporary, takes its name.
  FileEnd Place(PreparedFile& file, const std::string& output) {
    if (m_owner.Stopped()) return FileEnd::Stopped;
    const FileResult written = file.output.Place(output);
    if (!written) return FailWriting(written);
    KeepDate(output);
    m_owner.AppendLog(kLogTo + output + kLogEnd);
    m_owner.ReportMetadata(file.metadata);
    m_owner.AddResult(output);
    return FileEnd::Next;
  }

  // One counted error per file, with its log lines.
  FileEnd Fail(std::initializer_list<const char*> lines) {
    ++m_errors;
    for (const char* line : lines) m_owner.AppendLog(line);
    return FileEnd::Next;
  }

  // A save error, and why the file could not be written.
  FileEnd FailWriting(const FileResult& reason) {
    const FileEnd end = Fail({kErrSave});
    m_owner.ReportFailureReason(reason);
    return end;
  }

  void SetProgress(size_t index) {
    m_owner.SetProgressPos(static_cast<int>((static_cast<uint64_t>(index) + 1) * 100 / m_count));
  }

  ConversionJob& m_job;
  GuardedOwner m_owner;
  ConversionOptions m_options;  // private copy; only nOverwrite changes
  const std::vector<SourceFile> m_sources;
  const size_t m_count;
  const size_t m_namingCount;  // the zero padding of running numbers counts these
  const std::vector<std::string> m_outputFolders;
  const uint64_t m_budget;
  size_t m_errors = 0;
  // The modification time the output of the file in progress gets, if any.
  std::optional<std::filesystem::file_time_type> m_sourceDate;
  PreparePool m_pool;  // last: its threads go before the rest of the run
};

}  // namespace

int ConvertThreadProc(ConversionJob& job, ConversionOwner& owner,
                      const std::atomic<bool>& stopRequested, unsigned threads) {
  ConversionRun(job, owner, stopRequested, threads).Run();
  return 0;
}
