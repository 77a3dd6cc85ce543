#pragma once

#include <gtest/gtest.h>

#include <string>

// Names each case of a parameterised test by its label field.
struct CaseLabel {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return info.param.label;
  }
};
