#pragma once
// Files that come from outside: wrapper folders named after a file's MD5, file names from paths
// and addresses, and zip archives (libzip). Entry names are read raw and decoded per call with
// the code page asked for, so archive operations on several threads do not disturb each other.
//
// Extraction never writes outside its folder: absolute names, ".." segments and links are
// refused (back-slashes count as separators), and the entry count and unpacked bytes are capped.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

class ZipArchiveException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class KivoFileUtil {
public:
    // The code pages the automatic extraction tries, in order.
    static inline const std::vector<std::string> gEncodingsNameList = {"GBK", "UTF-8"};

    // Caps of one extraction; an archive over them fails the attempt.
    struct Limits {
        std::uint64_t maxEntries = 65536;
        std::uint64_t maxTotalBytes = 4ull << 30;  // 4 GiB unpacked
    };
    static Limits limits;

    // Copies the file into rootDir/<md5>-<name>/<name> unless it is there; the copy's path.
    // Failures of the file system pass to the caller.
    static std::string CopyToWrapperFolder(const std::string& rootDir, const std::string& filePath);
    // Last segment of a path or address, before any "?"; nullopt for an empty path.
    static std::optional<std::string> GetFileNameFromPath(const std::string& path);
    // "<md5>-<name>.<ext>" → (md5, name, ext); three nullopts when the name has no such shape.
    static std::tuple<std::optional<std::string>, std::optional<std::string>, std::optional<std::string>>
    ParseWrapperZipName(const std::string& fileName);

    // Extracts into outputDir/GBK, else outputDir/UTF-8; the files of the last attempt.
    static std::vector<std::string> UnCompressZipAuto(const std::string& zipFilePath, const std::string& outputDir);
    // One attempt into outputDir/<encodingName> ("GBK", "UTF-8", "Shift_JIS").
    static std::vector<std::string> UnCompressZipByEncodeName(const std::string& zipFilePath,
                                                              const std::string& outputDir,
                                                              const std::string& encodingName);
    static void ClearDirectory(const std::string& path);
    static void GetDirectoryAllFiles(const std::string& directory, std::vector<std::string>& fileList);
    static bool HasWeirdFileNames(const std::vector<std::string>& fileList);

    // Writes every file below folderName into a new archive (deflate level 3), names relative to
    // the folder and encoded in encodeName. Throws ZipArchiveException or std::exception.
    static void CompressFolderToZip(const std::string& outPathname, const std::string& password,
                                    const std::string& folderName, const std::string& encodeName);
    // The same for the given files (full paths below folderName, each stored once under its name
    // relative to the folder). A file outside the folder throws ZipArchiveException.
    static void CompressFilesToZip(const std::string& outPathname, const std::string& password,
                                   const std::string& folderName, const std::vector<std::string>& files,
                                   const std::string& encodeName);
    // Extracts every entry into outFolder. Throws ZipArchiveException or std::exception.
    static void UncompressFromZip(const std::string& archivePath, const std::string& password,
                                  const std::string& outFolder, const std::string& encodeName);

    // The code page a name stands for: "GBK" 936, "Shift_JIS" 932, "UTF-8" 65001; 65001 for
    // names it does not know.
    static int CodePageOf(const std::string& encodingName);
    // An unflagged entry name in the code page: strict UTF-8 is taken as UTF-8, other bytes are
    // decoded with U+FFFD for what does not decode.
    static std::string DecodeEntryName(const std::string& raw, bool utf8Flag, int codePage);
    // The entry name as a relative path of '/'-separated segments; throws ZipArchiveException for
    // an absolute name or one with a ".." segment.
    static std::string SafeRelativePath(const std::string& name);

private:
    static std::vector<std::string> ExtractAttempt(const std::string& zipFilePath, const std::string& outputDir,
                                                   const std::string& encodingName, const char* logName,
                                                   bool logSuccessStops, bool* succeeded);
};
