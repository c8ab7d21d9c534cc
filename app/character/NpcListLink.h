#pragma once
// What the panels beside the character list ask of it: the selected entry, a fresh fetch of its
// page and the redeem of a share code. The scene plugs the list component in through
// NpcListLinkRef (absent once the component is destroyed).
#include <string>

#include "engine/GameObject.h"
#include "engine/Object.h"

class NpcListLink {
public:
    virtual ~NpcListLink() = default;
    virtual bool present() const { return true; }
    // The entry object whose NPCProperty names the selected character, or null.
    virtual engine::GameObject* selectedNpcItem() const = 0;
    // The list is on screen.
    virtual bool isShown() const = 0;
    virtual void RequestUserNpcList() = 0;
    // The list's redeem flow for a code (its dialog closes, the list is fetched again).
    virtual void RequestUserNpcShareGet(const std::string& code) = 0;
};

// A list component L with the members above (`selectedNpcItem` a handle).
template <class L>
class NpcListLinkRef : public NpcListLink {
public:
    explicit NpcListLinkRef(engine::Ref<L> list) : list_(list) {}
    bool present() const override { return static_cast<bool>(list_); }
    engine::GameObject* selectedNpcItem() const override { return list_ ? list_->selectedNpcItem.get() : nullptr; }
    bool isShown() const override { return list_ && list_->gameObject()->activeInHierarchy(); }
    void RequestUserNpcList() override {
        if (list_) list_->RequestUserNpcList();
    }
    void RequestUserNpcShareGet(const std::string& code) override {
        if (list_) list_->RequestUserNpcShareGet(code);
    }
    L* get() const { return list_.get(); }

private:
    engine::Ref<L> list_;
};
