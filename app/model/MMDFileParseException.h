#pragma once
#include <stdexcept>
#include <string>

namespace Figura::Reader {

// Every format error of the model readers.
class MMDFileParseException : public std::runtime_error {
public:
    explicit MMDFileParseException(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace Figura::Reader
