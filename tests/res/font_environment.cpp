// Every test of this suite sees the program's font substitutions, as the
// programs install them at start.
#include <gtest/gtest.h>

#include "font_substitution.h"

namespace {

class FontEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { InstallFontSubstitutions(); }
};

[[maybe_unused]] ::testing::Environment* const kFonts =
    ::testing::AddGlobalTestEnvironment(new FontEnvironment);

}  // namespace
