#include "ZipWriter.h"

#include <sys/stat.h>
#include <zip.h>

#include <stdexcept>

namespace testsupport {

void WriteZip(const std::string& path, const std::vector<ZipEntry>& entries) {
    int error = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!za) throw std::runtime_error("cannot create " + path);
    for (const auto& e : entries) {
        zip_source_t* source = zip_source_buffer(za, e.data.data(), e.data.size(), 0);
        zip_int64_t index = zip_file_add(za, e.name.c_str(), source,
                                         e.utf8Flag ? ZIP_FL_ENC_UTF_8 : ZIP_FL_ENC_GUESS);
        if (index < 0) {
            std::string error = zip_strerror(za);
            zip_source_free(source);
            zip_discard(za);
            throw std::runtime_error("cannot add " + e.name + ": " + error);
        }
        if (e.symlink) {
            zip_file_set_external_attributes(za, index, 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
        }
    }
    if (zip_close(za) != 0) {
        zip_discard(za);
        throw std::runtime_error("cannot write " + path);
    }
}

}  // namespace testsupport
