#include "model/ModelReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "model/MMDFileParseException.h"
#include "model/PMDReader.h"
#include "model/PMXReader.h"

namespace Figura::Reader {

std::string ModelReader::LowerExtension(const std::string& path) {
    auto slash = path.find_last_of("/\\");
    auto dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot + 1 == path.size())
        return {};
    std::string ext = path.substr(dot);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

std::vector<std::uint8_t> ModelReader::ReadAllBytes(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "Could not open file '" + path + "'");
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw std::system_error(errno, std::generic_category(), "Could not read file '" + path + "'");
    if (!S_ISREG(st.st_mode))
        throw std::system_error(EISDIR, std::generic_category(), "Could not read file '" + path + "'");
    // One byte more than the size, so that the end shows without growing the buffer.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size) + 1);
    std::size_t done = 0;
    for (;;) {
        if (done == bytes.size()) bytes.resize(bytes.size() * 2);  // the file has grown
        ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category(), "Could not read file '" + path + "'");
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return bytes;
}

std::shared_ptr<Model::RawMMDModel> ModelReader::LoadMmdModel(const std::string& path,
                                                              const ModelReadConfig& config) {
    std::string ext = LowerExtension(path);
    std::unique_ptr<ModelReader> reader;
    if (ext == ".pmd") {
        reader = std::make_unique<PMDReader>();
    } else if (ext == ".pmx") {
        reader = std::make_unique<PMXReader>();
    } else {
        throw MMDFileParseException("File " + path +
                                    " is not a MMD model file. File name should ends with \"pmd\" or \"pmx\".");
    }
    return reader->Read(path, config);
}

std::shared_ptr<Model::RawMMDModel> ModelReader::Read(const std::string& path, const ModelReadConfig& config) {
    std::vector<std::uint8_t> bytes = ReadAllBytes(path);
    engine::BinaryReader reader(bytes);
    return Read(reader, config);
}

}  // namespace Figura::Reader
