#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// C stdio files by UTF-8 paths and with 64-bit offsets, on every platform
// (the wide-character and _fseeki64 forms on Windows).
namespace cfile {

// Opens a UTF-8 path with an fopen mode ("rb", "wbx").
FILE* Open(const std::string& path, const char* mode);
// origin is SEEK_SET, SEEK_CUR or SEEK_END.
bool Seek(FILE* file, int64_t offset, int origin);
int64_t Tell(FILE* file);  // -1 on failure
// The length of the file; the position stays where it was. -1 on failure.
int64_t Size(FILE* file);

}  // namespace cfile
