#pragma once

#include <string>
#include <string_view>

namespace RendoVMDReader {

// Code page 932 bytes to UTF-8; every byte that does not decode becomes "?".
std::string DecodeCp932(std::string_view bytes);

// A decoded name field without its padding: trailing NULs, then trailing "?", then trailing NULs.
std::string TrimNameField(std::string text);

}  // namespace RendoVMDReader
