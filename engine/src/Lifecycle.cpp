/*
 * Drives behaviours through activation, start, the update phases and destruction, with all lists
 * kept in one World object. Callbacks may add, disable or destroy objects at any point, so the
 * passes move a list out or copy it into Refs before calling out, and check each entry again just
 * before use. A behaviour gets updates only after RunStarts has started it. Objects made inside a
 * BuildScope are activated together when the outermost scope ends.
 */
#include <functional>

#include "World.h"
#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/Scene.h"
#include "engine/Transform.h"

namespace engine {

namespace detail {
World& world() {
    static World w;
    return w;
}
}  // namespace detail

using detail::world;

void Lifecycle::Register(MonoBehaviour* b) {
    auto& w = world();
    b->registryIndex_ = w.behaviours.size();
    w.behaviours.push_back(b);
}

void Lifecycle::Unregister(MonoBehaviour* b) {
    auto& w = world();
    const size_t i = b->registryIndex_;
    if (i < w.behaviours.size() && w.behaviours[i] == b) {
        // The slot is emptied rather than erased, so indices stay valid for other behaviours and
        // for a RunPhase loop in progress. Compact closes the gaps later.
        w.behaviours[i] = nullptr;
        ++w.freeSlots;
    }
    // No slot has this index, so a second Unregister does nothing.
    b->registryIndex_ = static_cast<size_t>(-1);
}

void Lifecycle::Compact() {
    auto& w = world();
    // Moving entries during a phase would make its loop skip some. Otherwise the survivors slide
    // down in order, each learning its new index: A, null, B becomes A, B with B at 1.
    if (w.iterating > 0 || w.freeSlots == 0) return;
    size_t out = 0;
    for (size_t i = 0; i < w.behaviours.size(); ++i) {
        MonoBehaviour* b = w.behaviours[i];
        if (!b) continue;
        b->registryIndex_ = out;
        w.behaviours[out++] = b;
    }
    w.behaviours.resize(out);
    w.freeSlots = 0;
}

std::vector<Ref<GameObject>> Lifecycle::ActiveSubtree(GameObject* go) {
    std::vector<Ref<GameObject>> out;
    std::function<void(GameObject*)> visit = [&](GameObject* g) {
        if (!g->activeSelf()) return;
        out.emplace_back(g);
        for (Transform* child : g->transform()->children_) visit(child->gameObject());
    };
    // Ancestors are checked once for the root; below it activeSelf is enough. Parents come before
    // their children, and an inactive object hides its whole subtree.
    if (go->activeInHierarchy()) visit(go);
    return out;
}

void Lifecycle::ActivateComponents(GameObject* go) {
    std::vector<Ref<Component>> comps;
    for (auto& c : go->components_) comps.emplace_back(c.get());
    for (auto& c : comps) {
        Component* comp = c.get();
        if (!comp || !go->activeInHierarchy()) continue;
        comp->HierarchyActivated();
    }
}

void Lifecycle::ActivateSubtree(GameObject* root) {
    for (auto& ref : ActiveSubtree(root)) {
        GameObject* go = ref.get();
        if (!go || go->pendingBuild_ || !go->activeInHierarchy()) continue;
        ActivateComponents(go);
    }
}

void Lifecycle::Deactivate(const std::vector<Ref<GameObject>>& objects) {
    for (auto& ref : objects) {
        GameObject* go = ref.get();
        // An object that is active again by now is left alone, unless it is being destroyed.
        if (!go || (go->activeInHierarchy() && !go->destroying_)) continue;
        std::vector<Ref<Component>> comps;
        for (auto& c : go->components_) comps.emplace_back(c.get());
        for (auto& c : comps)
            if (Component* comp = c.get()) comp->HierarchyDeactivated();
    }
}

void Lifecycle::RunStarts() {
    auto& w = world();
    // A Start can queue further behaviours; the loop repeats until none are left.
    while (!w.pendingStart.empty()) {
        auto pending = std::move(w.pendingStart);
        w.pendingStart.clear();
        for (auto& ref : pending) {
            MonoBehaviour* b = ref.get();
            if (!b) continue;
            // Cleared before the enabled check, so a behaviour disabled in the meantime can be
            // queued again later.
            b->startQueued_ = false;
            if (b->started_ || !b->enableState_) continue;
            b->started_ = true;
            detail::SafeCall([&] { b->Start(); });
        }
    }
}

void Lifecycle::RunPhase(Phase phase) {
    auto& w = world();
    ++w.iterating;
    // The count is fixed up front: behaviours registered during this phase wait for the next one.
    const size_t n = w.behaviours.size();
    for (size_t i = 0; i < n; ++i) {
        MonoBehaviour* b = w.behaviours[i];
        if (!b || !b->started_ || !b->enableState_) continue;
        switch (phase) {
            case Phase::Update: detail::SafeCall([&] { b->Update(); }); break;
            case Phase::LateUpdate: detail::SafeCall([&] { b->LateUpdate(); }); break;
            case Phase::FixedUpdate: detail::SafeCall([&] { b->FixedUpdate(); }); break;
        }
    }
    --w.iterating;
}

void Lifecycle::RunDestroys(bool all) {
    auto& w = world();
    if (w.pendingDestroy.empty()) return;
    auto pending = std::move(w.pendingDestroy);
    // Destructions requested while this loop runs land in the fresh list and wait for the next
    // call, as do entries whose time has not come.
    w.pendingDestroy.clear();
    for (auto& p : pending) {
        Object* obj = p.object.get();
        if (!obj) continue;
        if (!all && p.time > w.timeState.time + 1e-9) {
            w.pendingDestroy.push_back(std::move(p));
            continue;
        }
        Object::DestroyImmediate(obj);
    }
}

void Lifecycle::EndBuild() {
    auto& w = world();
    auto built = std::move(w.built);
    w.built.clear();
    // The flag is cleared on all objects before any callback runs, because ActivateSubtree skips
    // objects that still carry it.
    for (auto& ref : built)
        if (GameObject* go = ref.get()) go->pendingBuild_ = false;
    for (auto& ref : built) {
        GameObject* go = ref.get();
        if (go && go->activeInHierarchy()) ActivateComponents(go);
    }
}

BuildScope::BuildScope() { ++world().buildDepth; }

BuildScope::~BuildScope() {
    if (--world().buildDepth == 0) Lifecycle::EndBuild();
}

}  // namespace engine
