/*
 * Turns bytes into the hex text of a PNG raw profile and back. The writer puts the name and byte
 * count before the digits; the reader passes over the name without comparing it, takes the count
 * and then collects digit pairs until it has that many bytes.
 */
#include "metadata/png_raw_profile.h"

#include <cstdio>

namespace {

constexpr size_t kBytesPerLine = 36;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string MakePngRawProfile(const std::string& name, const uint8_t* data, size_t size) {
  static const char kDigits[] = "0123456789abcdef";
  char count[16];
  std::snprintf(count, sizeof count, "%8zu", size);
  std::string text = "\n" + name + "\n" + count + "\n";
  text.reserve(text.size() + size * 2 + size / kBytesPerLine + 2);
  for (size_t i = 0; i < size; ++i) {
    text += kDigits[data[i] >> 4];
    text += kDigits[data[i] & 15];
    // 37 bytes give a line of 72 digits and one of 2; with no bytes no digit line is written.
    if ((i + 1) % kBytesPerLine == 0 || i + 1 == size) text += '\n';
  }
  return text;
}

bool ReadPngRawProfile(const std::string& text, size_t maxBytes, std::vector<uint8_t>& bytes) {
  const size_t name = text.find_first_not_of('\n');
  const size_t afterName = name == std::string::npos ? name : text.find('\n', name);
  const size_t digits =
      afterName == std::string::npos ? afterName : text.find_first_not_of(" \t\n", afterName);
  if (digits == std::string::npos) return false;
  size_t end = digits;
  uint64_t length = 0;
  // Ends as soon as length exceeds maxBytes, so a long run of digits does not go on multiplying
  // it.
  while (end < text.size() && text[end] >= '0' && text[end] <= '9' && length <= maxBytes)
    length = length * 10 + static_cast<uint64_t>(text[end++] - '0');
  if (end == digits || length > maxBytes) return false;
  bytes.clear();
  bytes.reserve(static_cast<size_t>(length));
  // The first digit of a pair waits here, -1 meaning none, so a pair may be split by a line break.
  int high = -1;
  for (size_t i = end; i < text.size() && bytes.size() < length; ++i) {
    const int v = HexValue(text[i]);
    if (v < 0) continue;  // line breaks
    if (high < 0) {
      high = v;
    } else {
      bytes.push_back(static_cast<uint8_t>(high << 4 | v));
      high = -1;
    }
  }
  return bytes.size() == length;
}
