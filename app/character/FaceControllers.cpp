/*
 * Adds a mouth and a blink controller to a model and enables each only if the mesh has a shape for
 * it. Call it once per model, since each successful call adds another pair.
 */
#include "character/FaceControllers.h"

#include "character/AudioMouthController.h"
#include "character/BlinkController.h"
#include "engine/AudioSource.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Mesh.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/Transform.h"

void FaceControllers::SetUp(engine::GameObject* model) {
    if (!engine::IsAlive(model)) return;
    engine::Transform* root = model->transform()->Find("Root");
    if (!root) return;
    auto* mesh = root->gameObject()->GetComponent<engine::SkinnedMeshRenderer>();
    if (!mesh) return;
    const auto& shared = mesh->sharedMesh();

    auto* mouth = model->AddComponent<AudioMouthController>();
    // Disabled until a shape is found; otherwise it would drive shape 0, its default index,
    // whatever that shape is.
    mouth->SetEnabled(false);
    mouth->meshRenderer = mesh;
    mouth->audioSource = model->GetComponent<engine::AudioSource>();
    int count = shared ? shared->blendShapeCount() : 0;
    for (int i = 0; i < count; ++i) {
        const std::string& name = shared->GetBlendShapeName(i);
        engine::Debug::Log("BlendShape name: " + name);
        // The lowest index wins, not the order of the names: with "あ" at 3 and "ワ" at 7 the mouth
        // uses 3.
        if (name == "ワ" || name == "ワ1" || name == "あ") {
            mouth->blendShapeIndex = i;
            mouth->SetEnabled(true);
            break;
        }
    }

    auto* blink = model->AddComponent<BlinkController>();
    blink->SetEnabled(false);
    blink->skinnedMeshRenderer = mesh;
    for (const char* name : {"ウィンク", "ウィンク右"}) {
        int index = shared ? shared->GetBlendShapeIndex(name) : -1;
        if (index >= 0) blink->blinkBlendIndexs.push_back(index);
    }
    // Enabled after the list is filled, because the controller's Start writes the open weight to
    // the listed shapes.
    if (!blink->blinkBlendIndexs.empty()) blink->SetEnabled(true);
}
