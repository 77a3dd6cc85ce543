#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "conversion_job.h"

// One of N parts of a run's ordered source list, so that N machines each
// convert a part and together write exactly the files of one run: the same
// names, running numbers and bytes.
struct Shard {
  int index = 1;  // K, 1..count
  int count = 1;  // N
};

// "K/N" with 1 <= K <= N (decimal digits only); none for any other text.
std::optional<Shard> ParseShard(const std::string& text);

// Shard K of N takes the K-th of N consecutive, nearly equal runs of the
// list: the sources [begin, end) of total.
struct ShardRange {
  size_t begin = 0;
  size_t end = 0;
};
ShardRange RangeOfShard(Shard shard, size_t total);

// Cuts the job down to its shard, named as the whole list would name it:
// the running numbers are padded for the whole list, and the first number is
// the one the whole run gives the shard's first file. The run numbers each
// file that exists and loads; for the files before the shard, a file whose
// header reads counts as one that loads (a file damaged past its header
// therefore leaves a gap in the numbers after it, never a number used twice).
// The headers are read on threads threads (at least one: the caller's).
void TakeShard(ConversionJob& job, Shard shard, unsigned threads);

// The log line that ends a shard's run: which files of how many it took,
// e.g. "\r\n分片 2/3: 全部 10 个文件中的第 4 至 7 个。".
std::string ShardSummary(Shard shard, size_t total);
