/*
 * Drives the blend shapes of a model from the morph keys of a motion, matched by name. The
 * constructor searches the model once and leaves two parallel lists, so entry i of groups_ holds
 * the keys for entry i of morphDrivers. Morph walks both for the requested frame. The group
 * pointers lead into the reader, which has to outlive this object.
 */
#include "motion/MorphPlayer.h"

#include <deque>

#include "engine/GameObject.h"
#include "engine/Mesh.h"

MorphPlayer::MorphPlayer(engine::Transform* model, RendoVMDReader::VMDReader* vmdReader) : vmdReader_(vmdReader) {
    std::deque<engine::Transform*> queue;
    if (model) queue.push_back(model);
    while (!queue.empty()) {
        engine::Transform* t = queue.front();
        queue.pop_front();
        if (auto* r = t->gameObject()->GetComponent<engine::SkinnedMeshRenderer>())
            if (r->sharedMesh() && r->sharedMesh()->blendShapeCount() > 0) skinnedMeshRendererList.emplace_back(r);
        for (int i = 0; i < t->childCount(); ++i) queue.push_back(t->GetChild(i));
    }
    for (auto& ref : skinnedMeshRendererList) {
        engine::SkinnedMeshRenderer* r = ref.get();
        const auto& mesh = r->sharedMesh();
        for (int i = 0; i < mesh->blendShapeCount(); ++i) {
            const std::string& name = mesh->GetBlendShapeName(i);
            // The first mesh in breadth-first order to hold a name gets the driver; the same name
            // on a later mesh is passed over.
            if (rendoVMDMorphNameDictionary.count(name)) continue;
            rendoVMDMorphNameDictionary.emplace(name, name);
            morphDrivers.emplace_back(name, MorphDriver(r, i));
        }
    }
    for (const auto& [name, driver] : morphDrivers) {
        RendoVMDReader::VMDReader::FaceKeyFrameGroup* group = nullptr;
        if (vmdReader_) {
            auto it = vmdReader_->FaceKeyFrameGroups.find(rendoVMDMorphNameDictionary[name]);
            if (it != vmdReader_->FaceKeyFrameGroups.end()) group = &it->second;
        }
        groups_.push_back(group);
    }
}

void MorphPlayer::Morph(int f) {
    if (f == frameNumber_) return;
    for (size_t i = 0; i < morphDrivers.size(); ++i) {
        auto* group = groups_[i];
        if (!group) continue;
        float weight;
        if (const auto* key = group->GetKeyFrame(f)) {
            weight = key->Weight;
        } else {
            const auto* last = group->LastMorphKeyFrame;
            const auto* next = group->NextMorphKeyFrame;
            if (last && next) {
                // Keys of 0.2 at frame 10 and 0.8 at frame 20 give (0.2 * 5 + 0.8 * 5) / 10 = 0.5
                // at frame 15.
                const double lf = last->FrameNumber, nf = next->FrameNumber;
                weight = static_cast<float>((last->Weight * (nf - f) + next->Weight * (f - lf)) / (nf - lf));
            } else if (last) {
                weight = last->Weight;
            } else if (next) {
                // Before the first key the weight climbs from zero at frame 0: a first key of 0.6
                // at frame 30 gives 0.2 at frame 10. The test keeps a key at frame 0 from dividing
                // by zero.
                weight = next->FrameNumber > 0 ? static_cast<float>(double(next->Weight) * f / double(next->FrameNumber)) : next->Weight;
            } else {
                continue;
            }
        }
        morphDrivers[i].second.Morph(weight);
    }
    frameNumber_ = f;
}
