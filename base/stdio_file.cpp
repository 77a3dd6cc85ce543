/*
 * Wraps the stdio calls whose names or offset types differ by platform, so callers see one set of
 * signatures.
 */
#include "stdio_file.h"

#include "paths.h"

namespace cfile {

FILE* Open(const std::string& path, const char* mode) {
#ifdef _WIN32
  // Widening char by char is enough, since mode strings are ASCII.
  const std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
  return _wfopen(paths::Native(path).c_str(), wideMode.c_str());
#else
  return std::fopen(path.c_str(), mode);
#endif
}

bool Seek(FILE* file, int64_t offset, int origin) {
#ifdef _WIN32
  return _fseeki64(file, offset, origin) == 0;
#else
  return fseeko(file, static_cast<off_t>(offset), origin) == 0;
#endif
}

int64_t Tell(FILE* file) {
#ifdef _WIN32
  return _ftelli64(file);
#else
  return static_cast<int64_t>(ftello(file));
#endif
}

int64_t Size(FILE* file) {
  const int64_t position = Tell(file);
  if (position < 0 || !Seek(file, 0, SEEK_END)) return -1;
  const int64_t end = Tell(file);
  // Failing to return to the old position also gives -1, so a length is reported only with the
  // position restored.
  return Seek(file, position, SEEK_SET) ? end : -1;
}

}  // namespace cfile
