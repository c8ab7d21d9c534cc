/*
 * Turns transforms of an object's hierarchy into sway points and groups them into chains.
 * InitializeChain first lets ListCheck prepare the keys, then picks start transforms, black list
 * and settings by mode and runs GenerateBoneChainImporter on each start. That one looks for
 * matching transforms, has SearchSwayRuntimePoint build a linked tree of points from each match,
 * and merges the tree into a fitting chain or a new one in allChain. The selection dictionary
 * supplies the exclusions in Select mode and afterwards records which transforms got points.
 */
#include "physics/SwayChainGenerateTool.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <set>
#include <stdexcept>

#include "engine/Animator.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/HumanBodyBones.h"
#include "engine/Transform.h"
#include "physics/SwayRuntimeController.h"

namespace SwayRuntime::Mono::Tool {

using engine::Transform;

namespace {

std::string Lower(std::string s) {
    // tolower needs a value in the unsigned char range, so a negative char is converted first.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool Contains(const std::vector<Transform*>& list, Transform* t) {
    return std::find(list.begin(), list.end(), t) != list.end();
}

// A transform counts as below itself; a null t gives false.
bool AtOrBelow(Transform* t, Transform* top) {
    for (; t; t = t->parent())
        if (t == top) return true;
    return false;
}

// The point of an object, chains excluded.
SwayRuntimePoint* PlainPoint(Transform* t) {
    for (auto* p : t->gameObject()->GetComponents<SwayRuntimePoint>())
        if (p->depth != -1) return p;
    return nullptr;
}

}  // namespace

engine::Color SelectHelper::color() const {
    switch (selectType) {
        case SelectType::ClothBone: return {1, 1, 1, 1};
        case SelectType::InvalidBone: return {0.5f, 0.5f, 0.5f, 1};
        case SelectType::SelectBone: return {0.5f, 1, 0.5f, 1};
        case SelectType::SelectFixedBone: return {1, 0.5f, 0.5f, 1};
        case SelectType::GenerateBone: return {0, 1, 0, 1};
        case SelectType::GenerateFixedBone: return {1, 0, 0, 1};
        case SelectType::OtherBone: return {0.75f, 0.7107843f, 0.2578431f, 1};
    }
    return {0, 0, 0, 1};
}

float SelectHelper::scale() const {
    switch (selectType) {
        case SelectType::ClothBone: return 1.1f;
        case SelectType::GenerateBone:
        case SelectType::GenerateFixedBone: return 0.9f;
        default: return 1.0f;
    }
}

// Select mode black-lists each transform whose helper is not open.
bool SelectHelper::isOpen() const {
    auto v = static_cast<int32_t>(selectType);
    return v >= 2 && v <= 5;
}

const std::vector<std::string>& SwayChainGenerateTool::everyKey() {
    static const std::vector<std::string> keys{""};
    return keys;
}

void SwayChainGenerateTool::ListCheck() {
    if (generatorMode != ChainGeneratorMode::SwayChain) return;
    // Without white keys the linker's own are used as they come; given keys are lowered and empty
    // ones dropped.
    if (!generateKeyWordWhiteList || generateKeyWordWhiteList->empty()) {
        if (!linker) {
            engine::Debug::Log("The white key is null!Check the SwayChainGenerateTool or Value Setting!");
            // Leaves the linker null, which makes InitializeChain stop without creating chains.
            return;
        }
        generateKeyWordWhiteList = linker->AllKeyWord();
    } else {
        std::vector<std::string> lowered;
        for (const std::string& k : *generateKeyWordWhiteList)
            if (!k.empty()) lowered.push_back(Lower(k));
        generateKeyWordWhiteList = lowered;
    }
    for (std::string& k : generateKeyWordBlackList) k = Lower(k);
    if (!linker) linker = SwayAssets::LoadLinker("Setting/SwayDefaultSettingLinker");
}

// Parents come before their children and the root is first; a null root gives an empty list.
// Inactive children are included.
std::vector<Transform*> SwayChainGenerateTool::GetBFS(Transform* root) {
    std::vector<Transform*> out;
    if (!root) return out;
    std::deque<Transform*> queue{root};
    while (!queue.empty()) {
        Transform* t = queue.front();
        queue.pop_front();
        out.push_back(t);
        for (int i = 0; i < t->childCount(); ++i) queue.push_back(t->GetChild(i));
    }
    return out;
}

void SwayChainGenerateTool::SetDepth(SwayRuntimePoint* point, int depth) {
    // Breadth first, so a deep tree does not deepen the stack.
    std::deque<std::pair<SwayRuntimePoint*, int>> queue{{point, depth}};
    // The first visit wins, so a point reached twice keeps its smaller depth and a cycle cannot
    // loop forever.
    std::set<SwayRuntimePoint*> seen;
    while (!queue.empty()) {
        auto [p, d] = queue.front();
        queue.pop_front();
        if (!p || !seen.insert(p).second) continue;
        p->SetDepth(d);
        if (auto& kids = p->ChildPoints())
            for (auto& k : *kids) queue.emplace_back(k.get(), d + 1);
    }
}

// Links each point to the nearest ancestor that also has one, passing over transforms without.
// With A above B above C and points on A and C only, C becomes a child of A with depth 1.
void SwayChainGenerateTool::BuildParentChildRelation(const std::vector<SwayRuntimePoint*>& points) {
    std::map<Transform*, SwayRuntimePoint*> byTransform;
    // If two points sit on one transform, the later one takes the entry and becomes the parent of
    // the points below.
    for (SwayRuntimePoint* p : points) byTransform[p->transform()] = p;
    std::vector<SwayRuntimePoint*> roots;
    for (SwayRuntimePoint* p : points) {
        SwayRuntimePoint* up = nullptr;
        for (Transform* t = p->transform()->parent(); t && !up; t = t->parent())
            if (auto it = byTransform.find(t); it != byTransform.end()) up = it->second;
        if (up) up->AddChild(p);
        else roots.push_back(p);
    }
    // Depths are set only once all links exist, since SetDepth walks the child lists.
    for (SwayRuntimePoint* r : roots) SetDepth(r, 0);
}

SwayRuntimePoint* SwayChainGenerateTool::SearchSwayRuntimePoint(Transform* t, const std::vector<std::string>& keys,
                                                                const std::vector<std::string>& blackKeys,
                                                                const std::vector<Transform*>& blackTransforms) {
    std::vector<SwayRuntimePoint*> made;
    for (Transform* x : GetBFS(t)) {
        if (!x || !x->gameObject()->activeInHierarchy()) continue;
        std::string n = Lower(x->gameObject()->name);
        bool black = Contains(blackTransforms, x);
        for (const std::string& b : blackKeys) black = black || n.find(b) != std::string::npos;
        // Ends the whole walk, not just this branch; points already made are kept.
        if (black) break;
        // A transform gets one point per matching key; the importer passes a single key. The last
        // argument is false for names containing " virtual".
        for (const std::string& k : keys)
            if (n.find(k) != std::string::npos)
                made.push_back(SwayRuntimePoint::CreateRuntimePoint(x, 0, k, n.find(" virtual") == std::string::npos));
    }
    BuildParentChildRelation(made);
    // Breadth-first order puts a match closest to t first, and that one is returned; null means
    // nothing matched.
    return made.empty() ? nullptr : made.front();
}

void SwayChainGenerateTool::GenerateBoneChainImporter(Transform* root, const std::vector<std::string>& whiteKeys,
                                                      const std::vector<std::string>& blackKeys,
                                                      const std::vector<Transform*>& blackTransforms,
                                                      const SwaySettingLinker& linker,
                                                      std::vector<engine::Ref<SwayChainProcessor>>& chains) {
    for (Transform* t : GetBFS(root)) {
        // A parent is needed because the chain is created on it. Points made for a higher match
        // also cover its descendants, and the last test keeps those from starting a tree of their
        // own.
        if (!t || !t->parent() || PlainPoint(t)) continue;
        const std::string& name = t->gameObject()->name;
        bool black = Contains(blackTransforms, t);
        for (const std::string& b : blackKeys) black = black || name.find(b) != std::string::npos;
        // Skips only this transform; its children are still tried.
        if (black) continue;
        for (const std::string& k : whiteKeys) {
            if (name.find(k) == std::string::npos) continue;
            SwayRuntimePoint* p = SearchSwayRuntimePoint(t, {k}, blackKeys, blackTransforms);
            if (!p) continue;
            auto setting = linker.GetSetting(k);
            SwayChainProcessor* chain = nullptr;
            // The first chain that accepts the point and setting is reused. The list persists
            // between calls, so trees from sibling start transforms can end up in one chain.
            for (auto& c : chains)
                if (c && c->CanMerge(p, setting)) {
                    chain = c.get();
                    break;
                }
            if (!chain) {
                chain = SwayChainProcessor::CreateSwayChainProcessor(t->parent(), k, setting);
                chains.emplace_back(chain);
            }
            chain->AddChild(p);
        }
    }
    // Runs after the children are added and covers the full list, so chains from earlier calls are
    // initialized again with what they gained.
    for (auto& c : chains)
        if (c) c->Initialize();
}

// Does not empty allChain: results of an earlier run stay and can be merged into, unless
// ClearBoneChain was called before.
void SwayChainGenerateTool::InitializeChain() {
    ListCheck();
    // Select and Swayrig wrap their single setting in this local linker so that all modes share
    // one importer.
    SwaySettingLinker L;
    std::string name;
    switch (generatorMode) {
        case ChainGeneratorMode::Select: {
            L.settings.push_back(KeyWordSetting{setting, everyKey()});
            std::vector<Transform*> black;
            for (auto& [t, helper] : selectDictionary)
                if (!helper.isOpen()) black.push_back(t);
            for (int i = 0; i < transform()->childCount(); ++i)
                GenerateBoneChainImporter(transform()->GetChild(i), everyKey(), {}, black, L, allChain);
            // Rebuilt after generation, so the helpers show the new points; the selection made
            // before is discarded.
            UpdateSelectDictionary(true);
            name = setting ? setting->name : "";
            break;
        }
        case ChainGeneratorMode::Swayrig: {
            L.settings.push_back(KeyWordSetting{setting, everyKey()});
            // The fallback to this tool's own transform is stored in the member and so stays for
            // later calls.
            if (generateTransformList.empty()) generateTransformList.push_back(transform());
            for (Transform* bone : generateTransformList)
                if (bone && AtOrBelow(bone, transform()))
                    GenerateBoneChainImporter(bone, everyKey(), {}, {}, L, allChain);
            name = setting ? setting->name : "";
            break;
        }
        case ChainGeneratorMode::SwayChain: {
            if (!linker || !generateKeyWordWhiteList) return;
            for (int i = 0; i < transform()->childCount(); ++i)
                GenerateBoneChainImporter(transform()->GetChild(i), *generateKeyWordWhiteList,
                                          generateKeyWordBlackList, blackListOfGenerateTransform, *linker, allChain);
            name = linker->name;
            break;
        }
        default: return;
    }
    engine::Debug::Log("Create " + name + " Swayrig " + std::to_string(allChain.size()) + " Chain Successful;");
}

void SwayChainGenerateTool::ClearBoneChain() {
    for (auto& c : allChain) {
        if (!c) continue;
        // Points go first, as they are reached through the chain that is destroyed next.
        for (auto& p : c->allPointList)
            if (p) engine::Object::DestroyImmediate(p.get());
        engine::Object::DestroyImmediate(c.get());
    }
    if (auto* controller = GetComponent<SwayRuntimeController>()) controller->ListCheck();
    allChain.clear();
}

// Works from the hierarchy, inactive objects included, and so also reaches chains that allChain
// does not hold; allChain is left as it is.
void SwayChainGenerateTool::ClearBoneChain(Transform* t) {
    if (!t) return;
    for (auto* c : t->gameObject()->GetComponentsInChildren<SwayChainProcessor>(true)) engine::Object::DestroyImmediate(c);
    for (auto* p : t->gameObject()->GetComponentsInChildren<SwayRuntimePoint>(true)) engine::Object::DestroyImmediate(p);
}

std::vector<SwayChainProcessor*> SwayChainGenerateTool::GetChainsInChildren() {
    if (generatorMode == ChainGeneratorMode::SwayChain)
        return gameObject()->GetComponentsInChildren<SwayChainProcessor>(true);
    if (generatorMode == ChainGeneratorMode::Swayrig) {
        std::vector<SwayChainProcessor*> out;
        for (Transform* bone : generateTransformList) {
            if (!bone) continue;
            // The importer creates a chain on the parent of the matching transform, so that is
            // where to look; a bone without a parent is searched itself.
            Transform* on = bone->parent() ? bone->parent() : bone;
            auto* c = on->gameObject()->GetComponent<SwayChainProcessor>();
            // Sibling bones share a parent, so a chain already listed is not added again.
            if (c && std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
        }
        return out;
    }
    throw std::logic_error("GetChainsInChildren works in the SwayChain and Swayrig modes only");
}

std::string SwayChainGenerateTool::GetPointCount() const {
    size_t n = 0;
    for (auto& c : allChain)
        if (c) n += c->allPointList.size();
    return std::to_string(n);
}

// Without rebuild, a filled dictionary is returned unchanged, and saved helpers are restored once
// and then released. With rebuild, or with neither at hand, it is derived from the hierarchy,
// where each later pass overrides the type set by an earlier one: human bones, then existing
// points, then the chains of this tool.
std::map<Transform*, SelectHelper>& SwayChainGenerateTool::UpdateSelectDictionary(bool rebuild) {
    if (!rebuild) {
        if (!selectDictionary.empty()) return selectDictionary;
        if (selectHelpers) {
            for (const SelectHelper& h : *selectHelpers)
                if (h.target) selectDictionary[h.target] = h;
            selectHelpers.reset();
            return selectDictionary;
        }
    }
    selectDictionary.clear();
    std::vector<Transform*> all;
    for (Transform* t : GetBFS(transform())) {
        selectDictionary[t] = SelectHelper{};
        all.push_back(t);
    }
    if (auto* animator = GetComponent<engine::Animator>(); animator && animator->isHuman()) {
        for (int id = 0; id <= 54; ++id) {
            Transform* b = animator->GetBoneTransform(static_cast<engine::HumanBodyBones>(id));
            // The ancestors of a human bone are marked too; a null bone runs no step. The lookup
            // uses find so that ancestors above this tool's transform are not added to the
            // dictionary.
            for (Transform* t = b; t; t = t->parent()) {
                auto it = selectDictionary.find(t);
                if (it != selectDictionary.end()) it->second.selectType = SelectType::InvalidBone;
            }
        }
    }
    for (Transform* t : all)
        for (int i = 0; i < t->childCount(); ++i)
            if (selectDictionary.count(t->GetChild(i))) selectDictionary[t].child.push_back(t->GetChild(i));
    for (Transform* t : all)
        if (t->gameObject()->GetComponent<SwayRuntimePoint>()) selectDictionary[t].selectType = SelectType::OtherBone;
    for (auto& c : allChain) {
        if (!c) continue;
        // Relies on the fixed points standing first in allPointList: with 2 fixed of 5, indices 0
        // and 1 are marked fixed and 2 to 4 are not.
        size_t fixed = c->fixedPointList() ? c->fixedPointList()->size() : 0;
        for (size_t i = 0; i < c->allPointList.size(); ++i) {
            if (!c->allPointList[i]) continue;
            auto it = selectDictionary.find(c->allPointList[i]->transform());
            if (it != selectDictionary.end())
                it->second.selectType = i < fixed ? SelectType::GenerateFixedBone : SelectType::GenerateBone;
        }
    }
    return selectDictionary;
}

void SwayChainGenerateTool::SaveSelectData() {
    // An empty dictionary leaves earlier saved helpers in place.
    if (selectDictionary.empty()) return;
    std::vector<SelectHelper> saved;
    for (auto& [t, h] : selectDictionary) saved.push_back(h);
    selectHelpers = saved;
}

}  // namespace SwayRuntime::Mono::Tool
