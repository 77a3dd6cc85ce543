#pragma once

#include <string>
#include <vector>

#include "build_job.h"
#include "cli_arguments.h"
#include "image/text_info.h"

class SettingsStore;

// The window's values a command-line run starts from: the window's own
// defaults, or (store given) the options it saved at its last Start. The
// watermark font is written into font, which must outlive the run.
StartDialogValues BaseDialogValues(const SettingsStore* store, LogFont& font);

// Lays the options the command line gave over the values; the sources are
// the expanded FILE and FOLDER arguments.
void ApplyArguments(const CliArguments& args, std::vector<std::string> sources,
                    StartDialogValues& values, LogFont& font);

// The overwrite policy of the run: as asked, else ask on a terminal and
// rename automatically otherwise.
OverwritePolicy PolicyFor(const CliArguments& args, bool stdinIsTerminal);

// The application name under which the window keeps its settings.
inline constexpr char kWindowApplicationName[] = "quorvane";
