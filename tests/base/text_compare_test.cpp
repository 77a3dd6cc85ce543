/*
 * Checks case-blind equality and suffix tests on UTF-8 names, where folding ASCII letters alone
 * would miss the Cyrillic and Greek pairs.
 */
#include <gtest/gtest.h>

#include "text_compare.h"

TEST(TextCompare, CaseIsIgnoredInEveryScript) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  // Case is all that is ignored: a different spelling of an extension still makes two names
  // unequal.
  const Case cases[] = {
      {"C:/Photos/CAT.JPG", "c:/photos/cat.jpg", true},
      {"ФОТО.png", "фото.PNG", true},  // Cyrillic
      {"ΣΟΦΊΑ", "σοφία", true},        // Greek
      {"图片.jpg", "图片.JPG", true},
      {"photo.jpg", "photo.jpeg", false},
      {"a", "", false},
      {"", "", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(text::EqualsIgnoringCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
}

TEST(TextCompare, EndsWithIgnoresCase) {
  EXPECT_TRUE(text::EndsWithIgnoringCase("/a/photo.JPEG", "jpeg"));
  EXPECT_TRUE(text::EndsWithIgnoringCase("/a/ФОТО", "фото"));
  EXPECT_FALSE(text::EndsWithIgnoringCase("/a/photo.jpg", "jpeg"));
  // A suffix longer than the text cannot match.
  EXPECT_FALSE(text::EndsWithIgnoringCase("pg", "jpg"));
  EXPECT_TRUE(text::EndsWithIgnoringCase("anything", ""));
}
