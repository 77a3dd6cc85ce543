/*
 * Turns a system error into a FileResult in two steps: CodeOf sorts the error into a
 * FileErrorCode, then TextOf supplies the phrase for that code. A nonzero errno is wrapped as an
 * error_code first, so it takes the same path.
 */
#include "file_result.h"

#include <cerrno>
#include <initializer_list>

namespace {

const char* TextOf(FileErrorCode code) {
  switch (code) {
    case FileErrorCode::None: return "";
    case FileErrorCode::DiskFull: return "磁盘空间不足";
    case FileErrorCode::NoPermission: return "没有写入权限";
    case FileErrorCode::NotFound: return "找不到文件或文件夹";
    case FileErrorCode::Other: break;
  }
  return "文件读写错误";
}

// == against a std::errc asks the error's category for an equivalent condition, so a
// system_category code can match here as well as an errno in generic_category. Comparing plain
// values would miss that.
bool IsOneOf(std::error_code error, std::initializer_list<std::errc> conditions) {
  for (const std::errc condition : conditions)
    if (error == condition) return true;
  return false;
}

FileErrorCode CodeOf(std::error_code error) {
  // A file-size limit (EFBIG) stops a write the way a full disk does.
  if (IsOneOf(error, {std::errc::no_space_on_device, std::errc::file_too_large}))
    return FileErrorCode::DiskFull;
#ifdef EDQUOT
  // std::errc has no name for a used-up quota, so the errno value itself is compared.
  if (error == std::error_code(EDQUOT, std::generic_category())) return FileErrorCode::DiskFull;
#endif
  if (IsOneOf(error, {std::errc::permission_denied, std::errc::operation_not_permitted,
                      std::errc::read_only_file_system}))
    return FileErrorCode::NoPermission;
  if (IsOneOf(error, {std::errc::no_such_file_or_directory, std::errc::not_a_directory}))
    return FileErrorCode::NotFound;
  return FileErrorCode::Other;
}

}  // namespace

FileResult FileResult::Failure(FileErrorCode code) { return {code, TextOf(code)}; }

FileResult FileResult::Failure(FileErrorCode code, std::string text) {
  return {code, std::move(text)};
}

FileResult FileResult::FromError(std::error_code error) {
  if (!error) return Success();
  const FileErrorCode code = CodeOf(error);
  // A known code gets its fixed phrase alone; EIO, for one, ends as Other and carries the system's
  // message in brackets.
  if (code != FileErrorCode::Other) return Failure(code);
  // No phrase of our own: the system's words say what went wrong.
  return Failure(code, std::string(TextOf(code)) + " (" + error.message() + ")");
}

FileResult FileResult::FromErrno(int error) {
  // A call that failed without saying why still failed.
  if (error == 0) return Failure(FileErrorCode::Other);
  return FromError(std::error_code(error, std::generic_category()));
}
