#pragma once
// Assets by path from the app's resources folder (PARLORA_SOURCE_DIR "/resources" unless set
// otherwise). A path has no extension ("Figura/SysToon/toon01"); each asset type has a loader that
// names the file extensions it reads. A loaded asset stays cached, and Load gives the same object
// again, until UnloadUnusedAssets finds that nothing but the cache holds it.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <type_traits>
#include <vector>

#include "engine/Object.h"

namespace engine {

class Resources {
public:
    // Reads a file into an asset; null when the file holds none.
    template <class T>
    using Loader = std::function<std::shared_ptr<T>(const std::string& file)>;

    static void SetRoot(const std::string& folder);
    static std::string root();

    // The cached asset, or the first file "<root>/<path><ext>" over the loader's extensions, read
    // by the loader. Null for a type without a loader, for no such file, for a file the loader
    // refuses, and for a path that could leave the folder (absolute, or with a ".." segment).
    // Built in: Texture2D (.png .jpg .jpeg .bmp .tga), Shader (.shader), RuntimeAnimatorController
    // (.controller), AnimationClip (.anim).
    template <class T>
    static std::shared_ptr<T> Load(const std::string& path) {
        return std::static_pointer_cast<T>(LoadErased(typeid(T), path));
    }

    // Every asset of the type in the folder `path` (its files, not its sub-folders, with the
    // loader's extensions), by file name; each is loaded as Load would load it. Empty for a
    // missing folder or a path that could leave the root.
    template <class T>
    static std::vector<std::shared_ptr<T>> LoadAll(const std::string& path) {
        std::vector<std::shared_ptr<T>> out;
        for (auto& asset : LoadAllErased(typeid(T), path)) out.push_back(std::static_pointer_cast<T>(asset));
        return out;
    }

    // Adds or replaces the loader of a type (an app type or a built-in one).
    template <class T>
    static void RegisterLoader(std::vector<std::string> extensions, Loader<T> loader) {
        RegisterErased(typeid(T), std::move(extensions),
                       [loader = std::move(loader)](const std::string& file) { return Erase(loader(file)); });
    }

    // Releases every cached asset that nothing else holds (other assets, components, code),
    // repeating while releasing one frees others; returns how many were released.
    static std::size_t UnloadUnusedAssets();

    // Cached assets of every type (for tests).
    static std::size_t cachedCount();

    // An asset without its type; `life` is set for engine objects, so a destroyed one is reloaded.
    struct Erased {
        std::shared_ptr<void> asset;
        std::shared_ptr<detail::Life> life;
    };
    template <class T>
    static Erased Erase(std::shared_ptr<T> asset) {
        Erased e;
        if constexpr (std::is_base_of_v<Object, T>)
            if (asset) e.life = static_cast<const Object&>(*asset).life();
        e.asset = std::move(asset);
        return e;
    }

private:
    using ErasedLoader = std::function<Erased(const std::string&)>;
    static std::shared_ptr<void> LoadErased(std::type_index type, const std::string& path);
    static std::vector<std::shared_ptr<void>> LoadAllErased(std::type_index type, const std::string& path);
    static void RegisterErased(std::type_index type, std::vector<std::string> extensions, ErasedLoader loader);
};

}  // namespace engine
