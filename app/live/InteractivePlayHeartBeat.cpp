#include "live/InteractivePlayHeartBeat.h"

#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/Player.h"
#include "engine/Routine.h"
#include "live/LiveApi.h"

namespace Cantrel::Runtime {

// What the loop shares with its owner; `owner` is cleared when the owner is disposed.
struct InteractivePlayHeartBeat::State {
    std::atomic<InteractivePlayHeartBeat*> owner{nullptr};
    std::shared_ptr<CancellationTokenSource> cancellation;
    std::vector<std::string> gameIds;
    int time = 0;
};

namespace {

// Hosts the heartbeat routine.
class HeartBeatHost : public engine::MonoBehaviour {};

engine::Routine HeartBeatTask(std::shared_ptr<InteractivePlayHeartBeat::State> state) {
    for (;;) {
        co_await engine::WaitForSecondsRealtime(state->time / 1000.0);
        if (!state->owner || !state->cancellation || state->cancellation->IsCancellationRequested()) co_return;
        std::string error;
        try {
            std::string reply;
            if (state->gameIds.size() == 1) {
                reply = co_await LiveApi::HeartBeatInteractivePlay(state->gameIds.front());
            } else {
                reply = co_await LiveApi::BatchHeartBeatInteractivePlay(state->gameIds);
            }
            if (!state->owner) co_return;
            const int code = nlohmann::json::parse(reply).at("code").get<int>();
            if (code == 0) {
                if (auto* owner = state->owner.load()) owner->HeartBeatSucceed.Invoke();
                continue;
            }
            if (auto* owner = state->owner.load()) owner->HeartBeatError.Invoke(reply);
            co_return;
        } catch (const std::exception& e) {
            error = e.what();
        }
        if (auto* owner = state->owner.load()) owner->HeartBeatError.Invoke(error);
        co_return;
    }
}

}  // namespace

InteractivePlayHeartBeat::InteractivePlayHeartBeat(std::string gameId, int time,
                                                   std::shared_ptr<CancellationTokenSource> cancellation)
    : InteractivePlayHeartBeat(std::vector<std::string>{std::move(gameId)}, time, std::move(cancellation)) {}

InteractivePlayHeartBeat::InteractivePlayHeartBeat(std::vector<std::string> gameIds, int time,
                                                   std::shared_ptr<CancellationTokenSource> cancellation)
    : m_Cancellation(cancellation ? std::move(cancellation) : std::make_shared<CancellationTokenSource>()),
      m_GameIds(std::move(gameIds)),
      m_Time(time) {}

InteractivePlayHeartBeat::~InteractivePlayHeartBeat() { Dispose(); }

void InteractivePlayHeartBeat::Start() {
    if (disposed_ || state_) return;
    state_ = std::make_shared<State>();
    state_->owner = this;
    state_->cancellation = m_Cancellation;
    state_->gameIds = m_GameIds;
    state_->time = m_Time;
    auto* go = engine::GameObject::Create("InteractivePlayHeartBeat");
    host_ = go;
    go->AddComponent<HeartBeatHost>()->StartCoroutine(HeartBeatTask(state_));
}

void InteractivePlayHeartBeat::Stop() {
    if (auto c = m_Cancellation) c->Cancel();
}

void InteractivePlayHeartBeat::Dispose() {
    if (disposed_) return;
    disposed_ = true;
    if (m_Cancellation) m_Cancellation->Cancel();
    m_Cancellation.reset();
    if (!state_) return;
    state_->owner = nullptr;  // the loop raises nothing from here on
    if (engine::Player::IsMainThread()) {
        if (host_) engine::Object::Destroy(host_.get());
    } else {
        engine::Player::Post([host = host_] {
            if (host) engine::Object::Destroy(host.get());
        });
    }
}

}  // namespace Cantrel::Runtime
