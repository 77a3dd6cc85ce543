/*
 * Reduces a job to one of N consecutive parts of its source list while keeping the names the whole
 * list would give. TakeShard works out the range, advances the start number past the files before
 * it, and only then cuts the lists, because the count reads sources the cut removes. Any mirrored
 * job.outputFolders must be filled beforehand, so that it is cut alongside the sources.
 */
#include "cli_shard.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <limits>
#include <thread>
#include <vector>

#include "codecs/codec.h"
#include "output_naming.h"
#include "source_file.h"

namespace {

bool ParsePositive(const std::string& text, int& out) {
  // from_chars would accept a minus, so anything but digits is refused first; 0 fails the last
  // test.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  const char* end = text.data() + text.size();
  const auto [p, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && p == end && out >= 1;
}

// Whether the run gives the source a running number, judged without
// decoding it: it exists and its header reads.
bool TakesANumber(const std::string& source) {
  ImageHeader header;
  return FileExists(source) && ProbeImage(source, SourceFile(source).type, header);
}

// How many of the first end sources take a number. The probes run on
// threads threads, which share only the read-only list and two atomics.
size_t CountNumbered(const std::vector<std::string>& sources, size_t end, unsigned threads) {
  std::atomic<size_t> next{0};
  std::atomic<size_t> numbered{0};
  const auto work = [&] {
    // Each fetch_add claims one index, so no source is probed twice. Relaxed order is enough: the
    // indices only need to be distinct, and joining the helpers makes their counts visible.
    for (size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < end;)
      if (TakesANumber(sources[i])) numbered.fetch_add(1, std::memory_order_relaxed);
  };
  {
    std::vector<std::jthread> helpers;
    for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(work);
    work();
  }  // the helpers are joined here
  return numbered.load();
}

}  // namespace

std::optional<Shard> ParseShard(const std::string& text) {
  const size_t slash = text.find('/');
  if (slash == std::string::npos) return std::nullopt;
  Shard shard;
  if (!ParsePositive(text.substr(0, slash), shard.index) ||
      !ParsePositive(text.substr(slash + 1), shard.count) || shard.index > shard.count)
    return std::nullopt;
  return shard;
}

ShardRange RangeOfShard(Shard shard, size_t total) {
  const auto k = static_cast<unsigned long long>(shard.index);
  const auto n = static_cast<unsigned long long>(shard.count);
  const auto t = static_cast<unsigned long long>(total);
  // With 7 sources and 3 shards the ranges are [0,2), [2,4) and [4,7). Each end is the next begin,
  // so nothing is lost or doubled; more shards than sources leave some empty.
  return ShardRange{static_cast<size_t>((k - 1) * t / n), static_cast<size_t>(k * t / n)};
}

void TakeShard(ConversionJob& job, Shard shard, unsigned threads) {
  const size_t total = job.sources.size();
  const ShardRange range = RangeOfShard(shard, total);
  ConversionOptions& o = job.options;
  if (o.bRename() && o.nStartNumber > 0 && range.begin > 0) {
    // The numbers saturate at the largest one, as naming does.
    const size_t numbered = CountNumbered(job.sources, range.begin, std::max(1u, threads));
    // Starting at 2147483640 leaves room for 7, so the addition cannot overflow.
    const auto room = static_cast<size_t>(std::numeric_limits<int32_t>::max() - o.nStartNumber);
    o.nStartNumber += static_cast<int32_t>(std::min(numbered, room));
  }
  job.nNamingCount = total;
  const auto cut = [&](std::vector<std::string>& list) {
    // An outputFolders list that was never filled is left alone. The tail goes first, as erasing
    // the front would shift range.end.
    if (list.size() < range.end) return;
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(range.end), list.end());
    list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(range.begin));
  };
  cut(job.sources);
  cut(job.outputFolders);
}

std::string ShardSummary(Shard shard, size_t total) {
  const ShardRange range = RangeOfShard(shard, total);
  std::string text = "\r\n分片 " + std::to_string(shard.index) + "/" + std::to_string(shard.count) +
                     ": 全部 " + std::to_string(total) + " 个文件中的";
  if (range.begin == range.end) return text + " 0 个。";
  if (range.begin + 1 == range.end) return text + "第 " + std::to_string(range.end) + " 个。";
  return text + "第 " + std::to_string(range.begin + 1) + " 至 " + std::to_string(range.end) +
         " 个。";
}
