#pragma once
// The phone's photo gallery: saves an existing image file into an album. The stand-in copies the
// file into "<root>/<album>/<fileName>" (root: "Gallery" in the persistent data folder unless set)
// and records every request; it fails when told to or when the copy fails.
#include <functional>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/File.h"
#include "engine/Path.h"
#include "engine/Services.h"

namespace engine {

class IGallery {
public:
    using Callback = std::function<void(bool success, const std::string& savedPath)>;
    virtual ~IGallery() = default;
    virtual void SaveImageToGallery(const std::string& existingFile, const std::string& album,
                                    const std::string& fileName, Callback onDone) = 0;
    class Folder;
    using Default = Folder;
};

class IGallery::Folder : public IGallery {
public:
    struct Saved {
        std::string file, album, fileName;
    };
    std::string root;   // empty: <persistent data>/Gallery
    bool fail = false;  // every save fails
    std::vector<Saved> requests;

    void SaveImageToGallery(const std::string& existingFile, const std::string& album, const std::string& fileName,
                            Callback onDone) override {
        requests.push_back({existingFile, album, fileName});
        std::string saved;
        bool ok = !fail && File::Exists(existingFile) && Path::GetFileName(fileName) == fileName && !fileName.empty();
        if (ok) {
            try {
                const std::string folder =
                    Path::Combine(root.empty() ? Path::Combine(Application::persistentDataPath(), "Gallery") : root, album);
                Directory::CreateDirectory(folder);
                saved = Path::Combine(folder, fileName);
                File::Copy(existingFile, saved, true);
            } catch (const std::exception&) {
                ok = false;
                saved.clear();
            }
        }
        if (onDone) onDone(ok, saved);
    }
};

}  // namespace engine
