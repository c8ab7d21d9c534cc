#pragma once
// The phone's services as replaceable interfaces. Each interface names its default stand-in
// (`I::Default`), which records what was asked; tests read the records or install their own.
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine {

class Services {
public:
    // The installed implementation of I, or its default stand-in (made on first use).
    template <class I>
    static I& Get() {
        std::lock_guard lock(Mutex());
        auto& slot = Map()[std::type_index(typeid(I))];
        if (!slot) slot = std::static_pointer_cast<void>(std::shared_ptr<I>(std::make_shared<typename I::Default>()));
        return *static_cast<I*>(slot.get());
    }
    template <class I>
    static void Set(std::shared_ptr<I> impl) {
        std::lock_guard lock(Mutex());
        Map()[std::type_index(typeid(I))] = std::static_pointer_cast<void>(std::move(impl));
    }
    // Back to default stand-ins with empty records.
    static void ResetAll() {
        std::lock_guard lock(Mutex());
        Map().clear();
    }

private:
    static std::mutex& Mutex() {
        static std::mutex m;
        return m;
    }
    static std::unordered_map<std::type_index, std::shared_ptr<void>>& Map() {
        static std::unordered_map<std::type_index, std::shared_ptr<void>> m;
        return m;
    }
};

// Opens URLs; the stand-in records them.
class IBrowser {
public:
    virtual ~IBrowser() = default;
    virtual void OpenURL(const std::string& url) = 0;
    class Recorder;
    using Default = Recorder;
};

class IBrowser::Recorder : public IBrowser {
public:
    void OpenURL(const std::string& url) override;
    std::vector<std::string> opened;
};

}  // namespace engine
