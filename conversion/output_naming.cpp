/*
 * Builds output paths from a source, the options and the job's running number. MakeOutputName
 * changes the job as it goes, so the order of calls decides which file gets which number. It does
 * not look at the disk; MakeAutoRename does, probing until a path is free.
 */
#include "output_naming.h"

#include <cstdio>
#include <limits>

#include "file_operations.h"
#include "paths.h"
#include "text_compare.h"

namespace {

// With the format "JPG", "jpg" keeps its own spelling, while "jpeg" is replaced by "JPG".
bool FormatReplacesExtension(const ConversionOptions& options, const std::string& extension) {
  return !options.szFormat.empty() && !text::EqualsIgnoringCase(options.szFormat, extension);
}

// The zero padding grows with the number of files, so names sort in order.
int NumberWidth(size_t count) {
  if (count <= 999) return 3;
  if (count <= 9999) return 4;
  if (count <= 99999) return 5;
  return 6;
}

std::string PaddedNumber(int32_t number, int width) {
  char text[32];
  std::snprintf(text, sizeof text, "%0*d", width, static_cast<int>(number));
  return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string GetExtension(const std::string& path) { return paths::Extension(path); }

bool FileExists(const std::string& path) { return paths::Exists(path); }

uint32_t OutputFormatType(const ConversionOptions& options, const SourceFile& source) {
  if (FormatReplacesExtension(options, source.extension))
    return FormatTypeOfExtension(options.szFormat);
  return source.type;
}

std::string MakeOutputName(ConversionJob& job, const SourceFile& source, size_t count,
                           const std::string& outDir) {
  ConversionOptions& o = job.options;
  // Nothing changes the path here, so the job keeps its number and output type.
  if (outDir.empty() && o.szFormat.empty() && !o.bRename()) return source.path;

  std::string name = source.name;
  if (o.bRename()) {
    const int32_t n = o.nStartNumber;
    // A start number of zero or less keeps the source's name, still with prefix and suffix.
    if (n > 0) {
      // Number 7 in a run of 1200 files becomes "0007".
      name = PaddedNumber(n, NumberWidth(count));
      // Saturate rather than overflow; repeated names then meet the conflict rules.
      if (n < std::numeric_limits<int32_t>::max()) o.nStartNumber = n + 1;
    }
    name = o.szPrefix + name + o.szSuffix;
  }

  const std::string& folder = outDir.empty() ? source.folder : outDir;
  std::string extension = source.extension;
  if (FormatReplacesExtension(o, source.extension)) {
    extension = o.szFormat;
    job.nOutputType = FormatTypeOfExtension(o.szFormat);
  }
  return paths::Join(folder, name + "." + extension);
}

std::string MakeAutoRename(const std::string& path) {
  const size_t dot = path.rfind('.');
  std::string base = dot == std::string::npos ? path : path.substr(0, dot);
  const std::string extension = dot == std::string::npos ? std::string() : path.substr(dot);

  int number = 0;
  const size_t len = base.size();
  // "a_007.jpg" gives number 7 and base "a", so the first candidate is "a_008.jpg" rather than
  // "a_007_001.jpg".
  if (len >= 4 && base[len - 4] == '_' && IsDigit(base[len - 3]) && IsDigit(base[len - 2]) &&
      IsDigit(base[len - 1])) {
    number = (base[len - 3] - '0') * 100 + (base[len - 2] - '0') * 10 + (base[len - 1] - '0');
    base.resize(len - 4);
  }
  base += '_';

  std::string candidate;
  do {
    ++number;
    // Three digits are a minimum width: 999 is followed by 1000.
    candidate = base + PaddedNumber(number, 3) + extension;
  } while (FileExists(candidate));
  return candidate;
}

FileResult ShellCopyFile(const std::string& sourcePath, const std::string& outputPath) {
  return fileops::CopyFileReplacing(sourcePath, outputPath);
}
