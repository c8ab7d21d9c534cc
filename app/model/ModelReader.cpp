/*
 * Loads a model file whole into a reusable buffer and hands its bytes to a format reader chosen by
 * extension. LoadMmdModel creates the reader object; its path-taking Read fills the buffer and
 * then calls the virtual Read that the format class supplies. The byte reader only views the
 * buffer, so the buffer has to outlive the parse.
 */
#include "model/ModelReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <system_error>

#include "model/MMDFileParseException.h"
#include "model/PMDReader.h"
#include "model/PMXReader.h"
#include "model/ThreadBuffer.h"

namespace Figura::Reader {

std::string ModelReader::LowerExtension(const std::string& path) {
    auto slash = path.find_last_of("/\\");
    auto dot = path.rfind('.');
    // A dot before the last slash belongs to a directory: "v1.2/model" has no extension, nor has
    // "model." with nothing after its dot.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot + 1 == path.size())
        return {};
    std::string ext = path.substr(dot);
    // Only ASCII letters are folded, so the result does not depend on the locale: ".PMX" becomes
    // ".pmx".
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

namespace {

// Reads the whole file into buffer (not zeroed first) and gives its size.
std::size_t ReadFile(const std::string& path, Util::ThreadBuffer& buffer) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "Could not open file '" + path + "'");
    // Closes the descriptor on each way out, including the throws below.
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    // Takes the error number by value, since building the message could change errno.
    auto fail = [&](int err) { return std::system_error(err, std::generic_category(), "Could not read file '" + path + "'"); };
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw fail(errno);
    // A directory can be opened read-only, so it has to be turned away here.
    if (!S_ISREG(st.st_mode)) throw fail(EISDIR);
    // One byte more than the size, so that the end shows without growing the buffer.
    buffer.Reserve(static_cast<std::size_t>(st.st_size) + 1, 0);
    std::size_t size = 0;
    // A file of 100 bytes normally takes two rounds: one reads 100 bytes, the next reads 0 and
    // ends the loop. Short reads merely add rounds.
    for (;;) {
        // There must be room before each call: a read of zero bytes returns 0 and would pass for
        // the end of the file.
        if (size == buffer.Capacity()) buffer.Reserve(buffer.Capacity() * 2, size);  // the file has grown
        ssize_t n = ::read(fd, buffer.Data() + size, buffer.Capacity() - size);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw fail(errno);
        }
        if (n == 0) break;
        size += static_cast<std::size_t>(n);
    }
    return size;
}

}  // namespace

std::vector<std::uint8_t> ModelReader::ReadAllBytes(const std::string& path) {
    Util::ThreadBuffer buffer;
    const std::size_t size = ReadFile(path, buffer);
    return std::vector<std::uint8_t>(buffer.Data(), buffer.Data() + size);
}

std::shared_ptr<Model::RawMMDModel> ModelReader::LoadMmdModel(const std::string& path,
                                                              const ModelReadConfig& config) {
    // The name alone decides; the contents are first checked by the chosen reader.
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
    // The bytes live in the thread's kept buffer while they are parsed; the model copies what it keeps.
    Util::ThreadBuffer buffer;
    const std::size_t size = ReadFile(path, buffer);
    // The span ends at the bytes read, not at the capacity, so leftovers in the buffer stay out of
    // reach.
    engine::BinaryReader reader(std::span<const std::uint8_t>(buffer.Data(), size));
    return Read(reader, config);
}

}  // namespace Figura::Reader
