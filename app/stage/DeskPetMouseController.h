/*
 * Keeps the pointer state between polls and hands presses, drags, releases and clicks to
 * subscribers through four events. MousePos is both the latest pointer position and the reference
 * from which the next desk-pet poll measures movement. Each event publishes an unchanging list
 * that Add and Remove replace and Invoke reads as a snapshot.
 */
#pragma once
// The pointer on the character: outside desk-pet mode the double-tap "pat"; in desk-pet mode the
// operating system's cursor and buttons drive grabbing, clicks and the portrait chat canvas.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "character/NPCClick.h"
#include "chat/ChatSample.h"
#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/Vector3.h"
#include "stage/DeskPet.h"

enum class MouseKey { None = 0, Left = 1, Right = 2, Middle = 3 };

struct POINT {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    std::string ToString() const { return "X:" + std::to_string(X) + ", Y:" + std::to_string(Y); }
};

// A subscriber list replaced as a whole by compare-and-exchange, so subscribing from another
// thread loses no subscriber.
template <class... Args>
class AtomicEvent {
public:
    using Handler = std::function<void(Args...)>;
    // Ids start at 1. The handler is copied into the list, not moved, because Update may run the
    // change more than once.
    int Add(Handler h) {
        const int id = ++next_;
        Update([&](List& l) { l.push_back({id, h}); });
        return id;
    }
    void Remove(int id) {
        Update([&](List& l) { std::erase_if(l, [id](const Entry& e) { return e.id == id; }); });
    }
    // Works on the list loaded at the start: a handler added during the call waits for the next
    // Invoke, and one removed during it may still run.
    void Invoke(Args... args) const {
        auto list = list_.load();
        if (!list) return;
        for (const Entry& e : *list) e.handler(args...);
    }
    std::size_t size() const {
        auto list = list_.load();
        return list ? list->size() : 0;
    }

private:
    struct Entry {
        int id;
        Handler handler;
    };
    using List = std::vector<Entry>;
    template <class F>
    void Update(F change) {
        // Changes a copy and publishes it only if the original is still the current list, so the
        // change must be repeatable.
        auto old = list_.load();
        while (true) {
            auto next = std::make_shared<List>(old ? *old : List{});
            change(*next);
            std::shared_ptr<const List> desired = next;
            // On failure old is reloaded with the current list, so the next round starts from the
            // other thread's result.
            if (list_.compare_exchange_weak(old, desired)) return;
        }
    }
    std::atomic<std::shared_ptr<const List>> list_;
    std::atomic<int> next_{0};
};

class DeskPetMouseController : public engine::MonoBehaviour {
public:
    // Inclusive, in milliseconds: 500 still counts as a double tap, 501 does not.
    static constexpr long long LongClickThreshold = 500;
    // Windows virtual-key codes, which are not the MouseKey values: the middle button is 4 here
    // and 3 there.
    static constexpr int VK_LBUTTON = 1;
    static constexpr int VK_RBUTTON = 2;
    static constexpr int VK_MBUTTON = 4;

    // Cursor position of the last window-follow step; DeskPetUpdate writes it only during a drag.
    POINT point;
    bool _isLeftDown = false, _isRightDown = false, _isMiddleDown = false;
    AtomicEvent<MouseKey, engine::Vector3> MouseKeyDownEvent, MouseKeyUpEvent, MouseDragEvent;
    AtomicEvent<MouseKey> MouseKeyClickEvent;
    engine::Vector3 MousePos;
    bool _hasDragged = false;
    engine::Vector3 _leftDownPos, _rightDownPos, _middleDownPos;
    engine::Ref<BackGroundSet> backGroundSet;
    engine::Ref<engine::GameObject> chatCanvasPortrait;
    engine::Ref<NPCClick> npcClick;
    long long _leftLastClickTimestampPet = 0;  // engine clock, milliseconds
    int _leftDownCountPet = 0;
    engine::Ref<ChatSample> chatSample;

    DeskPetMouseController() = default;
    // Copies only the base part. The events hold atomics, which cannot be copied, so the new
    // object starts with no subscribers, unset references and the default flags.
    DeskPetMouseController(const DeskPetMouseController& other) : engine::MonoBehaviour(other) {}

    void Update() override;

    void Init();
    bool IsDeskPetObjectHit() const;
    bool IsDeskPetObjectHit(const engine::Vector3& position) const;
    engine::GameObject* GetDeskPetHitObject() const;
    engine::GameObject* GetDeskPetHitObject(const engine::Vector3& position) const;
    bool IsHitUIHit() const;
    engine::GameObject* getChatCanvasPortraitObj() const { return chatCanvasPortrait.get(); }
    engine::Vector3 MousePosToWorldPos(const engine::Vector3& p) const;
    bool IsMobileDevice() const { return true; }
    engine::Vector3 RefreshMousePos();
    engine::Vector3 MouseKeyUpNotDeskPet(MouseKey) { return MousePos; }
    engine::Vector3 TouchKeyUpNotDeskPet() { return MousePos; }
    void SmoothMoveWindow(const engine::Vector3&, float) {}
    void Destroy() {}

    engine::Vector3 TouchKeyDown();
    engine::Vector3 MouseKeyDownNotDeskPet(MouseKey key);
    void HandleMouseInput();
    engine::Vector3 MouseKeyDown(MouseKey key);
    void MouseKeyDrag(MouseKey key);
    void MouseKeyUp(MouseKey key);
    void setDragStatus(bool dragged);
    void HandleDoubleClickPet();

    // Milliseconds on the engine clock (monotonic; virtual in tests).
    static long long NowMillis();

private:
    void DeskPetUpdate();
    void Pat(const engine::Vector3& position, const char* prefix);
};
