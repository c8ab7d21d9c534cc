#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/BinaryReader.h"
#include "model/RawMMDModel.h"

namespace Figura::Reader {

struct ModelReadConfig {
    std::string GlobalToonPath;  // root of the shared toons; the lookup returns bare names
};

class ModelReader {
public:
    virtual ~ModelReader() = default;

    // Picks the reader by the file's extension (".pmd" or ".pmx", any case) and reads the file.
    // Format errors throw MMDFileParseException, a file that ends early
    // engine::EndOfStreamException, an index the format leaves unchecked std::out_of_range, and a
    // file that cannot be opened std::system_error.
    static std::shared_ptr<Model::RawMMDModel> LoadMmdModel(const std::string& path,
                                                            const ModelReadConfig& config);

    // Opens the file read-only and runs the format reader over its bytes.
    std::shared_ptr<Model::RawMMDModel> Read(const std::string& path, const ModelReadConfig& config);

    virtual std::shared_ptr<Model::RawMMDModel> Read(engine::BinaryReader& reader,
                                                     const ModelReadConfig& config) = 0;

    // The extension from the last "." of the file name, dot included, lower-cased ("" if none).
    static std::string LowerExtension(const std::string& path);
    // The whole file; std::system_error when it cannot be opened or read.
    static std::vector<std::uint8_t> ReadAllBytes(const std::string& path);
};

}  // namespace Figura::Reader
