/*
 * Checks the memory and disk streams' item counts, read-only and seek limits, and the bounded
 * ReadAllBytes by short scripts of calls with known results.
 */
#include <gtest/gtest.h>

#include "io/cx_file.h"
#include "temp_dir.h"

TEST(CxMemFile, WritesSeeksAndReadsBack) {
  CxMemFile mem;
  EXPECT_EQ(mem.Write("abcdef", 1, 6), 6u);
  EXPECT_TRUE(mem.Seek(2, SEEK_SET));
  // Two bytes make one item, and they overwrite c and d, so the size stays 6.
  EXPECT_EQ(mem.Write("XY", 2, 1), 1u);
  EXPECT_EQ(mem.Size(), 6);
  EXPECT_TRUE(mem.Seek(0, SEEK_SET));
  char buf[8] = {};
  EXPECT_EQ(mem.Read(buf, 4, 2), 1u);  // only one whole item of 4 bytes remains after 4
  EXPECT_EQ(std::string(buf, 4), "abXY");
  EXPECT_FALSE(mem.Seek(-1, SEEK_SET));
  EXPECT_EQ(mem.TakeBuffer().size(), 6u);
  EXPECT_EQ(mem.Size(), 0);
}

TEST(CxMemFile, BorrowedBytesAreReadOnly) {
  const uint8_t data[] = {9, 8, 7};
  CxMemFile mem(data, 3);
  EXPECT_EQ(mem.GetC(), 9);
  EXPECT_EQ(mem.Write("x", 1, 1), 0u);
  EXPECT_FALSE(mem.Seek(4, SEEK_SET));
  EXPECT_TRUE(mem.Seek(0, SEEK_END));
  // Reaching the end by a seek is enough; no read has to fail first.
  EXPECT_TRUE(mem.Eof());
  EXPECT_EQ(mem.GetC(), -1);
}

TEST(CxIOFile, RoundTripsThroughAFile) {
  TempDir dir;
  CxIOFile out;
  ASSERT_TRUE(out.Open(dir.File("a.bin"), "wb"));
  EXPECT_EQ(out.Write("hello", 1, 5), 5u);
  EXPECT_TRUE(out.Close());
  CxIOFile in;
  ASSERT_TRUE(in.Open(dir.File("a.bin"), "rb"));
  EXPECT_EQ(in.Size(), 5);
  std::vector<uint8_t> all;
  EXPECT_TRUE(ReadAllBytes(in, all, 100));
  EXPECT_EQ(std::string(all.begin(), all.end()), "hello");
  EXPECT_TRUE(in.Seek(1, SEEK_SET));
  // Beyond 3 whichever way it is counted: 5 bytes in the file, 4 from here.
  EXPECT_FALSE(ReadAllBytes(in, all, 3));  // more than the limit
  EXPECT_FALSE(in.Open(dir.File("missing"), "rb"));
}
