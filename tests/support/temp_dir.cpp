#include "temp_dir.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace fs = std::filesystem;

namespace {

// Makes a new file or folder under the temporary folder by `create`, which
// fails when the name is taken; aborts when no name works, rather than
// letting a test run without its files.
template <typename Create>
std::string CreateUnique(const Create& create) {
  static const unsigned salt = std::random_device{}();
  static std::atomic<unsigned> counter{0};
  std::error_code ec;
  const fs::path folder = fs::temp_directory_path(ec);
  for (int attempt = 0; !ec && attempt < 1000; ++attempt) {
    const fs::path p =
        folder / ("qv-test-" + std::to_string(salt) + "-" + std::to_string(counter++));
    if (create(p)) return p.string();
  }
  std::fprintf(stderr, "cannot create a file or folder in the temporary folder\n");
  std::abort();
}

}  // namespace

TempDir::TempDir()
    : m_path(CreateUnique([](const fs::path& p) {
        std::error_code ec;
        return fs::create_directory(p, ec);
      })) {}

TempDir::~TempDir() {
  std::error_code ec;
  // Tests may leave read-only folders behind; make them writable first.
  for (auto it = fs::recursive_directory_iterator(m_path, ec); !ec && it != fs::end(it);
       it.increment(ec))
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(m_path, ec);
}

std::string TempDir::File(const std::string& name) const {
  return (fs::path(m_path) / name).string();
}

TempFile::TempFile(const std::vector<uint8_t>& bytes)
    : m_path(CreateUnique([](const fs::path& p) {
        // "x": only a file that does not exist yet.
        FILE* f = std::fopen(p.string().c_str(), "wbx");
        return f && std::fclose(f) == 0;
      })) {
  WriteFileBytes(m_path, bytes);
}

TempFile::~TempFile() { std::remove(m_path.c_str()); }

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  return !out.fail();
}
