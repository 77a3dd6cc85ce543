/*
 * Loads four bytes in both orders, with top bits set so that sign extension would show, and stores
 * them back unchanged.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "byte_order.h"

TEST(ByteOrder, ReadsBothOrdersWithoutSignExtension) {
  const uint8_t bytes[4] = {0x80, 0x01, 0xFE, 0x7F};
  EXPECT_EQ(LoadBe16(bytes), 0x8001u);
  EXPECT_EQ(LoadBe32(bytes), 0x8001FE7Fu);
  EXPECT_EQ(LoadLe16(bytes), 0x0180u);
  EXPECT_EQ(LoadLe32(bytes), 0x7FFE0180u);

  uint8_t out[4] = {};
  StoreLe32(out, LoadLe32(bytes));
  EXPECT_EQ(0, std::memcmp(out, bytes, sizeof out));
}
