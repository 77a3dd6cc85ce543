// quorvane-cli: converts image files from the command line with the same
// worker, options and log as the window.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QGuiApplication>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
// The Windows C runtime spells these two with a leading underscore; the macros let main use the
// POSIX names on both platforms.
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

#include "allocator_settings.h"
#include "build_job.h"
#include "cli_arguments.h"
#include "cli_destination.h"
#include "cli_job.h"
#include "cli_shard.h"
#include "cli_sources.h"
#include "conversion_worker.h"
#include "font_substitution.h"
#include "settings_store.h"
#include "terminal_owner.h"
#include "version.h"

namespace {

// Set by the interrupt handler, handed to ConvertThreadProc, and read once more at the end of main
// to choose the exit status.
std::atomic<bool> g_stopRequested{false};

// Does nothing but store the flag: a signal can arrive in the middle of any call, so printing or
// allocating here is not allowed. main prints "stopped" after the worker has returned.
extern "C" void OnInterrupt(int) { g_stopRequested.store(true); }

// Standard error carries the run's errors; Qt's own notices (such as a
// missing runtime folder on servers) are not the user's business.
void QuietQtNotices(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg)
    std::fprintf(stderr, "quorvane-cli: %s\n", message.toLocal8Bit().constData());
}

}  // namespace

int main(int argc, char** argv) {
  ReturnLargeBlocksToTheSystem();
#ifdef _WIN32
  SetConsoleOutputCP(CP_UTF8);
#endif
  const CliParseResult parsed = ParseCliArguments(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.ok) {
    std::fprintf(stderr, "quorvane-cli: %s\nTry 'quorvane-cli --help' for the options.\n",
                 parsed.error.c_str());
    // Status 2 is for runs that end before any conversion, here and when the destination cannot be
    // made; 1 means stopped or incomplete.
    return 2;
  }
  const CliArguments& args = parsed.args;
  if (args.help) {
    std::fputs(CliUsage().c_str(), stdout);
    return 0;
  }
  if (args.version) {
    std::printf("quorvane-cli %s\n", kProgramVersion);
    return 0;
  }

  std::unique_ptr<SettingsStore> store;
  if (args.useSettings)
    store = std::make_unique<SettingsStore>(SettingsStore::OfApplication{kWindowApplicationName});
  LogFont font;
  StartDialogValues values = BaseDialogValues(store.get(), font);
  const SourceList sources = ExpandSources(args.inputs, args.recursive);
  for (const std::string& folder : sources.unreadableFolders)
    std::fprintf(stderr, "quorvane-cli: cannot read folder %s\n", folder.c_str());
  // Has to follow BaseDialogValues, so that the command line is applied on top of the base values.
  ApplyArguments(args, sources.paths, values, font);
  std::vector<std::string> results;
  ConversionJob job = BuildJob(values, results);
  job.options.nOverwrite = PolicyFor(args, isatty(fileno(stdin)) != 0);
  job.options.bKeepDates = args.keepDates;
  // The shift turns MiB into bytes, 512 into 536870912. Widening to 64 bits first keeps 4096 MiB
  // and more from overflowing 32 bits.
  if (args.memoryBudgetMiB) job.nMemoryBudget = static_cast<uint64_t>(*args.memoryBudgetMiB) << 20;

  // The destination is made before anything is converted; without it the
  // run does not start.
  if (!job.options.szOutDir.empty()) {
    if (const std::string why = CreateFolder(job.options.szOutDir); !why.empty()) {
      std::fprintf(stderr, "quorvane-cli: cannot create the destination folder %s: %s\n",
                   job.options.szOutDir.c_str(), why.c_str());
      return 2;
    }
  }
  // Mirror folders belong to sources by position, so this must run while the job still has the
  // full list, before TakeShard.
  MirrorSourceTrees(job, sources.mirrorFolders);
  // Counted before sharding, because the shard summary is given the size of the whole list.
  const size_t listed = job.sources.size();
  const unsigned threads = args.jobs ? static_cast<unsigned>(*args.jobs) : AllCores();
  if (args.shard) TakeShard(job, *args.shard, threads);
  // A folder that fails here does not stop the run, but it turns the final exit status into 1.
  const std::vector<std::string> folderFailures = CreateOutputFolders(job);
  for (const std::string& failure : folderFailures)
    std::fprintf(stderr, "quorvane-cli: cannot create folder %s\n", failure.c_str());

  // Drawing the watermark needs Qt's fonts, which need a GUI application;
  // it never shows a window, so the offscreen platform serves everywhere.
  qInstallMessageHandler(QuietQtNotices);
  std::unique_ptr<QCoreApplication> app;
  if (job.options.bStamp() && !job.options.szStampText.empty()) {
    // A platform already chosen in the environment is kept. The variable must be set before
    // QGuiApplication is constructed, which reads it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    app = std::make_unique<QGuiApplication>(argc, argv);
    InstallFontSubstitutions();
  } else {
    app = std::make_unique<QCoreApplication>(argc, argv);
  }

  TerminalOwner::Streams streams;
  streams.progressBar = isatty(fileno(stderr)) != 0;
  const LogDetail detail =
      args.quiet ? LogDetail::Quiet : (args.verbose ? LogDetail::Verbose : LogDetail::Log);
  // Takes the count left after sharding, so the progress bar reaches its end with this shard's
  // files.
  TerminalOwner owner(streams, detail, job.sources.size());
  // Until here an interrupt ends the process in the default way; from here on it only sets the
  // flag.
  std::signal(SIGINT, OnInterrupt);
  ConvertThreadProc(job, owner, g_stopRequested, threads);
  // Must come before Finish, which ends the last line of the log.
  if (args.shard && owner.RanToEnd()) owner.AppendLog(ShardSummary(*args.shard, listed));
  owner.Finish();
  if (g_stopRequested.load()) {
    std::fputs("quorvane-cli: stopped\n", stderr);
    return 1;
  }
  const bool everyFolderRead = sources.unreadableFolders.empty() && folderFailures.empty();
  return owner.AllConverted() && everyFolderRead ? 0 : 1;
}
