#include "character/ViewerUI.h"

engine::Task<engine::GameObject*> ViewerUI::LoadPMX(std::string /*path*/, engine::GameObject* /*srcNPC*/) {
    co_return nullptr;
}

engine::Task<engine::GameObject*> ViewerUI::LoadVRM(std::string /*path*/, engine::GameObject* /*srcNPC*/) {
    co_return nullptr;
}
