// Windows-1252 to UTF-8 for texts handed to SDL (window titles, message boxes).
#pragma once
#include <string>

namespace plat::detail {

std::string Cp1252ToUtf8(const std::string& text);

}  // namespace plat::detail
