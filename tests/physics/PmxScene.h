/*
 * Turns the records of a model file into a tree of bone objects and fills the view that the
 * physics generator reads. All the work is done in the constructor, in an order that matters:
 * objects first, then parents, then the known bones, and last the alternative bones, which are
 * looked up among the known ones.
 */
#pragma once
// The least of a model build the physics needs, made in tests: bone objects at their file
// positions under "Root" of a model object, and the two bone dictionaries.

#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "model/RawMMDModel.h"
#include "physics/SwayPMXRuntimeGenerate.h"

namespace physics_test {

// Shares ownership of the file, while the objects are left to the engine: destroying the scene
// does not destroy them.
struct PmxScene {
    std::shared_ptr<Figura::Model::RawMMDModel> raw;
    engine::GameObject* model = nullptr;
    SwayRuntime::Mono::SwayPMXModelView view;

    explicit PmxScene(std::shared_ptr<Figura::Model::RawMMDModel> file, const std::string& name = "Model") : raw(std::move(file)) {
        model = engine::GameObject::Create(name);
        auto* root = engine::GameObject::Create("Root", model->transform());
        const int n = static_cast<int>(raw->Bones.size());
        for (const auto& b : raw->Bones) {
            auto* go = engine::GameObject::Create(b.Name);
            go->transform()->SetPosition(b.Position);
            view.bones.push_back(go->transform());
        }
        // A second pass, because a bone may name a parent that comes later in the file. Positions
        // were set in world space, so they are kept while parenting.
        for (int i = 0; i < n; ++i) {
            int p = raw->Bones[i].ParentIndex;
            view.bones[i]->SetParent(p >= 0 && p < n ? view.bones[p] : root->transform(), true);
            if (view.bones[i]->parent() == nullptr) view.bones[i]->SetParent(root->transform(), true);  // a refused cycle
        }
        const auto& inverse = SwayRuntime::Mono::SwayPMXRuntimeGenerate::MMDBoneNameDictionaryInverse();
        for (int i = 0; i < n; ++i)
            if (inverse.count(raw->Bones[i].Name)) view.originalBoneIndex[view.bones[i]] = i;
        // Takes the first match in file order, or null, in which case no mapping is stored.
        auto first = [&](const std::string& name) -> engine::Transform* {
            for (auto* t : view.bones)
                if (t->gameObject()->name == name) return t;
            return nullptr;
        };
        for (int i = 0; i < n; ++i) {
            engine::Transform* b = view.bones[i];
            if (view.originalBoneIndex.count(b)) continue;
            const std::string& name = b->gameObject()->name;
            engine::Transform* target = nullptr;
            if (name.find("胸") != std::string::npos) {
                target = first("上半身");
            } else if (name.find("鞋飾") == std::string::npos) {
                // Looks for a known bone whose name plus one of the suffixes gives this name
                // exactly.
                for (int k = 0; k < n && !target; ++k) {
                    if (!view.originalBoneIndex.count(view.bones[k])) continue;
                    for (const char* s : {"D", "S", "EX", "補助", "2", "2錘"})
                        if (name == view.bones[k]->gameObject()->name + s) target = view.bones[k];
                }
            } else {
                target = name.find("右") != std::string::npos   ? first("右足首")
                         : name.find("左") != std::string::npos ? first("左足首")
                                                                 : nullptr;
            }
            if (target) view.altOriginalBone[b] = target;
        }
        // A plain pointer, valid as long as some owner of the file, such as this scene, is alive.
        view.raw = raw.get();
        view.modelObject = model;
    }
};

}  // namespace physics_test
