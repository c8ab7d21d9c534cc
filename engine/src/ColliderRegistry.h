#pragma once

#include <vector>

namespace engine {
class Collider;
// Every live collider in the order it was added (main thread only).
std::vector<Collider*>& ColliderRegistry();
}  // namespace engine
