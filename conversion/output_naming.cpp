#include "output_naming.h"

#include <cstdio>
#include <limits>

#include "file_operations.h"
#include "image/image_format_type.h"
#include "paths.h"
#include "text_compare.h"

namespace {

// A source path cut into folder (with its final separator), name and
// extension. Scanning from the end, the first "." met starts the extension
// and the first separator ends the name.
struct NameParts {
  std::string folder;
  std::string name;
  std::string extension;
};

NameParts SplitSourcePath(const std::string& path) {
  size_t dot = std::string::npos;
  size_t nameStart = 0;
  for (size_t i = path.size(); i-- > 0;) {
    if (paths::IsSeparator(path[i])) {
      nameStart = i + 1;
      break;
    }
    if (path[i] == '.' && dot == std::string::npos) dot = i;
  }
  NameParts parts;
  parts.folder = path.substr(0, nameStart);
  const size_t nameEnd = dot == std::string::npos ? path.size() : dot;
  parts.name = path.substr(nameStart, nameEnd - nameStart);
  if (dot != std::string::npos) parts.extension = path.substr(dot + 1);
  return parts;
}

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

std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

uint32_t SourceFormatType(const std::string& sourcePath) {
  return FormatTypeFromExt(AsciiLower(GetExtension(sourcePath)));
}

uint32_t OutputFormatType(const ConversionOptions& options, const std::string& sourcePath) {
  if (FormatReplacesExtension(options, SplitSourcePath(sourcePath).extension))
    return FormatTypeFromExt(AsciiLower(options.szFormat));
  return SourceFormatType(sourcePath);
}

std::string MakeOutputName(ConversionJob& job, const std::string& sourcePath, size_t count,
                           const std::string& outDir) {
  ConversionOptions& o = job.options;
  if (outDir.empty() && o.szFormat.empty() && !o.bRename()) return sourcePath;

  NameParts parts = SplitSourcePath(sourcePath);
  if (o.bRename()) {
    const int32_t n = o.nStartNumber;
    if (n > 0) {
      parts.name = PaddedNumber(n, NumberWidth(count));
      // Saturate rather than overflow; repeated names then meet the conflict rules.
      if (n < std::numeric_limits<int32_t>::max()) o.nStartNumber = n + 1;
    }
    parts.name = o.szPrefix + parts.name + o.szSuffix;
  }

  const std::string& folder = outDir.empty() ? parts.folder : outDir;
  std::string extension = parts.extension;
  if (FormatReplacesExtension(o, parts.extension)) {
    extension = o.szFormat;
    job.nOutputType = FormatTypeFromExt(AsciiLower(o.szFormat));
  }
  return paths::Join(folder, parts.name + "." + extension);
}

std::string MakeAutoRename(const std::string& path) {
  const size_t dot = path.rfind('.');
  std::string base = dot == std::string::npos ? path : path.substr(0, dot);
  const std::string extension = dot == std::string::npos ? std::string() : path.substr(dot);

  int number = 0;
  const size_t len = base.size();
  if (len >= 4 && base[len - 4] == '_' && IsDigit(base[len - 3]) && IsDigit(base[len - 2]) &&
      IsDigit(base[len - 1])) {
    number = (base[len - 3] - '0') * 100 + (base[len - 2] - '0') * 10 + (base[len - 1] - '0');
    base.resize(len - 4);
  }
  base += '_';

  std::string candidate;
  do {
    ++number;
    candidate = base + PaddedNumber(number, 3) + extension;
  } while (FileExists(candidate));
  return candidate;
}

bool ShellCopyFile(const std::string& sourcePath, const std::string& outputPath) {
  return fileops::CopyFileReplacing(sourcePath, outputPath);
}
