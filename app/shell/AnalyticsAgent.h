/*
 * Keeps the instance that awoke last reachable through a static pointer.
 */
#pragma once

#include <string>

#include "engine/MonoBehaviour.h"

// Holds the analytics settings; the app reports nothing.
class AnalyticsAgent : public engine::MonoBehaviour {
public:
    static inline AnalyticsAgent* Inst = nullptr;

    std::string appKey;
    std::string channelId;

    void Awake() override { Inst = this; }
    void OnDestroy() override {
        // A later instance may hold the pointer by now, so only its holder clears it.
        if (Inst == this) Inst = nullptr;
    }
    void Start() override {}
    void OnAppStart() {}
};
