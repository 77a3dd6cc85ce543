#pragma once

#include <QString>

namespace res {

// The product's home page: the About box's link shows kHomePageText and
// opens kHomePageAddress.
inline constexpr char kHomePageText[] = "quorvane.example.com";
inline constexpr char kHomePageAddress[] = "https://quorvane.example.com/";

// The text of a string resource (res::str), or empty for an unknown id.
QString LoadString(int id);

}  // namespace res
