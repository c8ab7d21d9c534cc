#pragma once
// The back-end world `parlora --local-backend` runs in process on loopback: a FakeBackend seeded
// with one account (a phone number and its SMS code), a few characters, canned chat replies and
// a spoken reply made from a generated tone.
#include <memory>
#include <string>

#include "FakeBackend.h"

class LocalBackend {
public:
    static constexpr const char* kPhone = "13800000000";
    static constexpr const char* kCode = "123456";

    LocalBackend();
    std::string BaseUrl() const { return server_.BaseUrl(); }
    FakeBackend& server() { return server_; }

private:
    void AddDanceRoutes();
    void AddCharacterRoutes();
    void AddStageRoutes();
    void AddMemoryRoutes();
    FakeBackend server_;
    struct World;
    std::shared_ptr<World> world_;
};
