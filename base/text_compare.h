#pragma once

#include <string_view>

// Comparisons of UTF-8 texts and paths. Plain == compares byte for byte;
// these ignore letter case by Unicode case folding, for every script.
namespace text {

bool EqualsIgnoringCase(std::string_view a, std::string_view b);
bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix);

}  // namespace text
