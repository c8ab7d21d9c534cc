/*
 * Reads physics settings and keyword linkers from JSON and finds the setting that applies to a
 * given name. SwayAssets checks the path, registers the loaders once and goes through
 * engine::Resources, which calls ReadSettingFile or ReadLinkerFile; both have ReadAsset check the
 * file's type. A linker entry holds its setting inline or names another file, and lookups take the
 * entries in file order before they fall back to defaultSetting. Reading is lenient: a missing or
 * mistyped value leaves the field as it was, so the defaults of SwayPhysicsSetting remain.
 */
#include "physics/SwayPhysicsSetting.h"

#include <cctype>
#include <cstdlib>
#include <mutex>

#include "engine/Debug.h"
#include "engine/File.h"
#include "engine/Json.h"
#include "engine/Resources.h"

namespace SwayRuntime {

namespace {

using Json = engine::json::Value;

std::string Lower(std::string s) {
    // The cast is needed because std::tolower is undefined for negative char values, which bytes
    // of multi-byte characters can be.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool SameCurve(const engine::AnimationCurve& a, const engine::AnimationCurve& b) { return a.keys() == b.keys(); }

// The Read overloads write to out only when the key exists with the right type. For a float, a
// JSON integer such as 1 is accepted too.
void Read(const Json& j, const char* key, float& out) {
    auto it = j.find(key);
    if (it != j.end() && it->is_number()) out = it->get<float>();
}
void Read(const Json& j, const char* key, bool& out) {
    auto it = j.find(key);
    if (it != j.end() && it->is_boolean()) out = it->get<bool>();
}
void Read(const Json& j, const char* key, engine::Vector3& out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_array() || it->size() != 3) return;
    // All three elements are checked before out is written, so a vector is taken whole or not at
    // all; [0, "a", 1] changes nothing.
    for (auto& e : *it)
        if (!e.is_number()) return;
    out = engine::Vector3((*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>());
}
void Read(const Json& j, const char* key, ColliderChoice& out) {
    auto it = j.find(key);
    // Only a whole number is taken, and it is cast without a range check; names of choices or 1.0
    // are ignored.
    if (it != j.end() && it->is_number_integer()) out = static_cast<ColliderChoice>(it->get<int32_t>());
}
// A curve is a list of keys, each [time, value] or [time, value, inTangent, outTangent].
void Read(const Json& j, const char* key, engine::AnimationCurve& out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_array()) return;
    std::vector<engine::Keyframe> keys;
    for (auto& k : *it) {
        // One malformed key rejects the whole curve and keeps the old one, since keys are
        // collected apart and handed over at the end. An empty list is accepted and gives a curve
        // without keys.
        if (!k.is_array() || (k.size() != 2 && k.size() != 4)) return;
        for (auto& e : k)
            if (!e.is_number()) return;
        engine::Keyframe f(k[0].get<float>(), k[1].get<float>());
        if (k.size() == 4) {
            f.inTangent = k[2].get<float>();
            f.outTangent = k[3].get<float>();
        }
        keys.push_back(f);
    }
    out.SetKeys(std::move(keys));
}

// Overwrites only what the JSON names, so the caller sets defaults, such as the name taken from
// the file, before calling it.
void ReadSetting(const Json& j, SwayPhysicsSetting& s) {
    if (auto it = j.find("name"); it != j.end() && it->is_string()) s.name = it->get<std::string>();
// The JSON keys are built from the group name as it is spelled: for p = damping they are
// dampingCurve, dampingMin, dampingMax, dampingValue and isdampingCurve, with no capital after
// "is". Renaming a group therefore changes the file format.
#define SWAY_READ_GROUP(p, curve, max, value) \
    Read(j, #p "Curve", s.p##Curve);          \
    Read(j, #p "Min", s.p##Min);              \
    Read(j, #p "Max", s.p##Max);              \
    Read(j, #p "Value", s.p##Value);          \
    Read(j, "is" #p "Curve", s.is##p##Curve);
    SWAY_SETTING_GROUPS(SWAY_READ_GROUP)
#undef SWAY_READ_GROUP
    Read(j, "vrmStiffnessForceCurve", s.vrmStiffnessForceCurve);
    Read(j, "vrmStiffnessForceValue", s.vrmStiffnessForceValue);
#define SWAY_READ_FACTOR(f) Read(j, #f, s.f);
    SWAY_SETTING_FACTORS(SWAY_READ_FACTOR)
#undef SWAY_READ_FACTOR
#define SWAY_READ(f) Read(j, #f, s.f);
    SWAY_READ(isComputeVirtual) SWAY_READ(isAllowComputeOtherConstraint) SWAY_READ(virtualPointAxisLength)
    SWAY_READ(ForceLookDown) SWAY_READ(isFixedPointFreezeRotation) SWAY_READ(isAutoComputeWeight)
    SWAY_READ(weightCurve) SWAY_READ(isComputeStructuralVertical) SWAY_READ(isComputeStructuralHorizontal)
    SWAY_READ(isComputeShear) SWAY_READ(isComputeBendingVertical) SWAY_READ(isComputeBendingHorizontal)
    SWAY_READ(isComputeCircumference) SWAY_READ(isCollideStructuralVertical)
    SWAY_READ(isCollideStructuralHorizontal) SWAY_READ(isCollideShear) SWAY_READ(isLoopRootPoints)
    SWAY_READ(isDebugDraw) SWAY_READ(isFixGravityAxis) SWAY_READ(gravity) SWAY_READ(colliderChoice)
#undef SWAY_READ
}

// Reads an asset file of the given type; nullopt (logged) when it is unreadable or another type.
std::optional<Json> ReadAsset(const std::string& file, const char* type) {
    std::string text;
    try {
        text = engine::File::ReadAllText(file);
    } catch (const std::exception& e) {
        engine::Debug::LogError("Cannot read asset " + file + ": " + e.what());
        return std::nullopt;
    }
    // Parsing with exceptions turned off returns a discarded value for bad text, which the next
    // line tests.
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        engine::Debug::LogError("Asset " + file + " is no JSON object");
        return std::nullopt;
    }
    auto t = j.find("type");
    // Settings and linkers share the .json extension, so the "type" field is what tells them
    // apart.
    if (t == j.end() || !t->is_string() || t->get<std::string>() != type) {
        engine::Debug::LogError("Asset " + file + " is no " + type);
        return std::nullopt;
    }
    return j;
}

// Takes the file name without folder and last extension: "Sway/Hair.v2.json" gives "Hair.v2". A
// name without a dot is returned whole.
std::string StemOf(const std::string& file) {
    size_t slash = file.find_last_of('/');
    std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::shared_ptr<SwayPhysicsSetting> ReadSettingFile(const std::string& file) {
    auto j = ReadAsset(file, "SwayPhysicsSetting");
    if (!j) return nullptr;
    auto s = std::make_shared<SwayPhysicsSetting>();
    // Set before ReadSetting, so a "name" in the file wins over the file name.
    s->name = StemOf(file);
    ReadSetting(*j, *s);
    return s;
}

// A setting named by path inside a linker is read from its own file here (the resource cache
// is busy loading the linker).
std::shared_ptr<SwayPhysicsSetting> ReferencedSetting(const std::string& path) {
    // References are relative to the resource root and carry no extension: "Hair/Front" is read
    // from Hair/Front.json below it. A refused path or an absent file gives null without a log
    // entry. Each call builds a new object, so two entries naming the same file do not share one
    // setting.
    if (path.empty() || path.find("..") != std::string::npos || path.front() == '/') return nullptr;
    std::string file = engine::Resources::root() + "/" + path + ".json";
    return engine::File::Exists(file) ? ReadSettingFile(file) : nullptr;
}

// A string is a reference to another file, an object is an inline setting, and anything else gives
// null. fallbackName serves inline settings only; a referenced one is named by its own file.
std::shared_ptr<SwayPhysicsSetting> SettingFrom(const Json& j, const std::string& fallbackName) {
    if (j.is_string()) return ReferencedSetting(j.get<std::string>());
    if (!j.is_object()) return nullptr;
    auto s = std::make_shared<SwayPhysicsSetting>();
    s->name = fallbackName;
    ReadSetting(j, *s);
    return s;
}

}  // namespace

// The name counts too, so equal values under different names are not equal. Numbers are compared
// exactly, without a tolerance, and isDebugDraw takes no part.
bool SwayPhysicsSetting::Equals(const SwayPhysicsSetting& o) const {
    if (name != o.name) return false;
    if (isComputeStructuralVertical != o.isComputeStructuralVertical ||
        isComputeStructuralHorizontal != o.isComputeStructuralHorizontal || isComputeShear != o.isComputeShear ||
        isComputeBendingVertical != o.isComputeBendingVertical ||
        isComputeBendingHorizontal != o.isComputeBendingHorizontal ||
        isComputeCircumference != o.isComputeCircumference ||
        isCollideStructuralVertical != o.isCollideStructuralVertical ||
        isCollideStructuralHorizontal != o.isCollideStructuralHorizontal || isCollideShear != o.isCollideShear ||
        isLoopRootPoints != o.isLoopRootPoints)
        return false;
// A parameter is equal when both its curve and its value match, whichever of the two is in use.
#define SWAY_EQ_PARAM(p) \
    if (!SameCurve(p##Curve, o.p##Curve) || p##Value != o.p##Value) return false;
    SWAY_EQ_PARAM(friction) SWAY_EQ_PARAM(addForceScale) SWAY_EQ_PARAM(gravityScale) SWAY_EQ_PARAM(moveInert)
    SWAY_EQ_PARAM(damping) SWAY_EQ_PARAM(elasticity) SWAY_EQ_PARAM(velocityIncrease)
    SWAY_EQ_PARAM(stiffnessWorld) SWAY_EQ_PARAM(stiffnessLocal)
#define SWAY_EQ_SCALE(f) \
    if (!SameCurve(f##ScaleCurve, o.f##ScaleCurve) || f##ScaleValue != o.f##ScaleValue || f != o.f) return false;
    SWAY_SETTING_FACTORS(SWAY_EQ_SCALE)
#undef SWAY_EQ_SCALE
#undef SWAY_EQ_PARAM
    if (!SameCurve(pointRadiuCurve, o.pointRadiuCurve)) return false;
    return isComputeVirtual == o.isComputeVirtual && isAllowComputeOtherConstraint == o.isAllowComputeOtherConstraint &&
           virtualPointAxisLength == o.virtualPointAxisLength && ForceLookDown == o.ForceLookDown &&
           isFixedPointFreezeRotation == o.isFixedPointFreezeRotation &&
           isAutoComputeWeight == o.isAutoComputeWeight && SameCurve(weightCurve, o.weightCurve) &&
           isFixGravityAxis == o.isFixGravityAxis && gravity.x == o.gravity.x && gravity.y == o.gravity.y &&
           gravity.z == o.gravity.z && colliderChoice == o.colliderChoice;
}

// Fails only when the text is no JSON object. Mistyped values inside it are no error, and unlike
// the file loaders it does not ask for a "type". error may be null and is written only on failure.
std::shared_ptr<SwayPhysicsSetting> SwayPhysicsSetting::FromJson(const std::string& text, std::string* error) {
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        if (error) *error = "not a JSON object";
        return nullptr;
    }
    auto s = std::make_shared<SwayPhysicsSetting>();
    ReadSetting(j, *s);
    return s;
}

// Matches when the key contains one of the keywords, ignoring case: "hair" matches "Left_Hair_01",
// but "hair_01" does not match "Hair". An empty keyword is contained in every key and so matches
// all of them.
bool KeyWordSetting::HasKey(const std::optional<std::string>& key) const {
    if (!key || !keyWord) return false;
    std::string k = Lower(*key);
    for (const std::string& w : *keyWord)
        if (k.find(Lower(w)) != std::string::npos) return true;
    return false;
}

// The first matching entry that has a setting wins, so specific keywords belong before general
// ones: with "hair" ahead of "fronthair", the key "FrontHair1" gets the "hair" setting. A match
// without a setting is logged and the search goes on. On false, setting still holds the default or
// a blank setting, so it is not null either way.
bool SwaySettingLinker::TryGetSetting(const std::string& keyWord, std::shared_ptr<SwayPhysicsSetting>& setting) const {
    for (const KeyWordSetting& entry : settings) {
        if (!entry.HasKey(keyWord)) continue;
        if (entry.setting) {
            setting = entry.setting;
            return true;
        }
        engine::Debug::LogError("the linker file" + name + " has lost the setting file ,please check the " + keyWord +
                                " keyword");
    }
    if (defaultSetting) {
        engine::Debug::Log("the keyworld " + keyWord + " Use linker" + name + " default Setting");
        setting = defaultSetting;
        return false;
    }
    engine::Debug::LogError("the linker file " + name + " does not containing the " + keyWord + " keyword");
    setting = std::make_shared<SwayPhysicsSetting>();
    return false;
}

// Drops the flag that tells a match from a fallback; the result is not null.
std::shared_ptr<SwayPhysicsSetting> SwaySettingLinker::GetSetting(const std::string& keyWord) const {
    std::shared_ptr<SwayPhysicsSetting> s;
    TryGetSetting(keyWord, s);
    return s;
}

// Not const, because a matching entry without a setting is given a blank one. After that
// TryGetSetting returns true with this blank setting for the same key, where before it would have
// gone on to later entries or defaultSetting.
bool SwaySettingLinker::isContain(const std::string& keyWord) {
    if (keyWord.empty()) return false;
    for (KeyWordSetting& entry : settings) {
        if (!entry.HasKey(keyWord)) continue;
        if (!entry.setting) {
            engine::Debug::LogError("you Linker setting file has lost the setting file ,please check the " + keyWord +
                                    " keyword");
            entry.setting = std::make_shared<SwayPhysicsSetting>();
        }
        return true;
    }
    return false;
}

// Keywords come in entry order, with duplicates kept and their spelling unchanged.
std::vector<std::string> SwaySettingLinker::AllKeyWord() const {
    std::vector<std::string> all;
    for (const KeyWordSetting& entry : settings)
        if (entry.keyWord) all.insert(all.end(), entry.keyWord->begin(), entry.keyWord->end());
    return all;
}

namespace {

std::shared_ptr<SwaySettingLinker> ReadLinkerFile(const std::string& file) {
    auto j = ReadAsset(file, "SwaySettingLinker");
    if (!j) return nullptr;
    auto linker = std::make_shared<SwaySettingLinker>();
    linker->name = StemOf(file);
    // The name has to be final before the settings are read, because inline settings are named
    // after it: in a linker "Skirt" the default becomes "SkirtDefault" and the third entry
    // "Skirt2".
    if (auto it = j->find("name"); it != j->end() && it->is_string()) linker->name = it->get<std::string>();
    if (auto it = j->find("defaultSetting"); it != j->end())
        linker->defaultSetting = SettingFrom(*it, linker->name + "Default");
    if (auto it = j->find("settings"); it != j->end() && it->is_array()) {
        int n = 0;
        for (const Json& e : *it) {
            KeyWordSetting entry;
            if (e.is_object()) {
                if (auto s = e.find("setting"); s != e.end())
                    entry.setting = SettingFrom(*s, linker->name + std::to_string(n));
                if (auto k = e.find("keyWord"); k != e.end() && k->is_array()) {
                    // A "keyWord" list with no strings in it leaves an empty list, while a missing
                    // one leaves no list; HasKey matches neither.
                    entry.keyWord.emplace();
                    for (const Json& w : *k)
                        if (w.is_string()) entry.keyWord->push_back(w.get<std::string>());
                }
            }
            // Malformed elements are kept as empty entries, so n and the position in settings stay
            // equal to the position in the file.
            linker->settings.push_back(std::move(entry));
            ++n;
        }
    }
    return linker;
}

// Has to run before a Load of either type. Both load functions call it, and call_once keeps the
// loaders from being registered twice, even from several threads.
void RegisterLoaders() {
    static std::once_flag once;
    std::call_once(once, [] {
        engine::Resources::RegisterLoader<SwaySettingLinker>({".json"}, ReadLinkerFile);
        engine::Resources::RegisterLoader<SwayPhysicsSetting>({".json"}, ReadSettingFile);
    });
}

// Refuses an empty path, a leading slash and two dots in a row anywhere, so a name such as "a..b"
// is refused as well.
bool SafePath(const std::string& path) {
    if (path.empty() || path.find("..") != std::string::npos || path.front() == '/') {
        engine::Debug::LogError("Bad asset path " + path);
        return false;
    }
    return true;
}

}  // namespace

std::string SwayAssets::Root() { return engine::Resources::root(); }

// The root is held by engine::Resources alone. ReferencedSetting asks for it at each call, so a
// change also applies to references in linkers read later.
void SwayAssets::SetRoot(const std::string& folder) { engine::Resources::SetRoot(folder); }

// A refused path returns null before the resource system is reached.
std::shared_ptr<SwayPhysicsSetting> SwayAssets::LoadSetting(const std::string& path) {
    if (!SafePath(path)) return nullptr;
    RegisterLoaders();
    return engine::Resources::Load<SwayPhysicsSetting>(path);
}

std::shared_ptr<SwaySettingLinker> SwayAssets::LoadLinker(const std::string& path) {
    if (!SafePath(path)) return nullptr;
    RegisterLoaders();
    return engine::Resources::Load<SwaySettingLinker>(path);
}

}  // namespace SwayRuntime
