/*
 * Imports a model file as a scene object, tries to give it an avatar, then places it under the
 * parent. The first overload does the work, and the others forward to it with a null parent and,
 * where missing, a null controller or a visible model. A failed import ends in null, while a
 * failed avatar is only logged and the model is still returned.
 */
#include "model/PMXModelLoader.h"

#include <exception>
#include <filesystem>
#include <typeinfo>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "model/AvatarMaker.h"
#include "model/MMDModel.h"

using engine::Transform;
using Figura::Rendo3D::MMDModel;

namespace {

// The typeid of a reference to a polymorphic object names the thrown type, not std::exception. The
// text holds at least ": ", so it is never empty.
std::string ExceptionText(const std::exception& e) { return std::string(typeid(e).name()) + ": " + e.what(); }

}  // namespace

engine::Task<Transform*> PMXModelLoader::LoadPMXModel(
    std::string path, std::shared_ptr<engine::RuntimeAnimatorController> runtimeAnimatorController,
    Transform* parent, bool autoShowModel) {
    std::error_code ec;
    // With an error code, a file system error gives false instead of an exception, and a directory
    // counts as no file.
    if (!std::filesystem::is_regular_file(path, ec)) {
        engine::Debug::Log(path);
        engine::Debug::Log("与えられたパスにファイルが存在ません");
        co_return nullptr;
    }
    // The import may suspend for long, so the parent is kept as a Ref and the raw pointer is not
    // used after this.
    engine::Ref<Transform> parentRef(parent);
    engine::Ref<MMDModel> model;
    try {
        model = co_await MMDModel::ImportModel(path, autoShowModel);
    } catch (const std::exception& e) {
        engine::Debug::Log(e.what());
        co_return nullptr;
    }
    if (!model) co_return nullptr;
    engine::GameObject* object = model->gameObject();
    engine::Ref<AvatarMaker> maker;
    std::string failure;
    try {
        maker = object->AddComponent<AvatarMaker>();
        maker->Prepare(model.get(), std::move(runtimeAnimatorController));
        co_await maker->MakeAvatar();
        engine::Object::DestroyImmediate(maker.get());
    } catch (const std::exception& e) {
        failure = ExceptionText(e);
    }
    // A non-empty text doubles as the failure flag, which works because ExceptionText never
    // returns an empty one.
    if (!failure.empty()) {
        engine::Debug::Log("アバターの作成に失敗しました" + failure);
        engine::Debug::Log(path);
        // maker is null when AddComponent itself threw; otherwise the removal inside the try was
        // not completed.
        if (maker) engine::Object::DestroyImmediate(maker.get());
    }
    // Placing a model whose object went away meanwhile throws.
    Transform* t = model->transform();
    // The parent is set first, so that the zero position and identity rotation are relative to it.
    t->SetParent(parentRef.get());
    t->SetLocalPosition(engine::Vector3::zero);
    t->SetLocalRotation(engine::Quaternion::identity);
    co_return t;
}

engine::Task<Transform*> PMXModelLoader::LoadPMXModel(
    std::string path, std::shared_ptr<engine::RuntimeAnimatorController> runtimeAnimatorController,
    bool autoShowModel) {
    engine::Transform* t = co_await LoadPMXModel(std::move(path), std::move(runtimeAnimatorController), nullptr, autoShowModel);
    co_return t;
}

engine::Task<Transform*> PMXModelLoader::LoadPMXModel(
    std::string path, std::shared_ptr<engine::RuntimeAnimatorController> runtimeAnimatorController) {
    engine::Transform* t = co_await LoadPMXModel(std::move(path), std::move(runtimeAnimatorController), nullptr, true);
    co_return t;
}

engine::Task<Transform*> PMXModelLoader::LoadPMXModel(std::string path, bool autoShowModel) {
    engine::Transform* t = co_await LoadPMXModel(std::move(path), nullptr, nullptr, autoShowModel);
    co_return t;
}
