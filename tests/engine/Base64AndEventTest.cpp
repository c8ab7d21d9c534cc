/*
 * Checks Base64 in both directions and the listener list of Event. Decode returns an optional, so
 * malformed text is told apart from an empty result. Events are checked through the calls their
 * listeners record.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Base64.h"
#include "engine/Event.h"

using engine::Base64;

TEST(Base64, EncodesAndDecodesTheStandardVectors) {
    // RFC 4648 section 10.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, coded] : cases) {
        std::vector<std::uint8_t> bytes(plain.begin(), plain.end());
        EXPECT_EQ(Base64::Encode(bytes), coded);
        auto back = Base64::Decode(coded);
        ASSERT_TRUE(back) << coded;
        EXPECT_EQ(*back, bytes);
    }
    // These bytes reach both special characters of the alphabet, "/" and "+", and start with a
    // zero byte that must not end the input.
    std::vector<std::uint8_t> binary = {0x00, 0xff, 0xfe, 0x3e, 0x3f};
    EXPECT_EQ(Base64::Encode(binary), "AP/+Pj8=");
}

TEST(Base64, RejectsMalformedText) {
    // In order: short padding, a lone character, a character outside the alphabet, data after
    // padding, and padding inside a group.
    for (const char* bad : {"Zg=", "Z", "Zm9v!", "Zg==Zg==", "Zm9=v"}) EXPECT_FALSE(Base64::Decode(bad)) << bad;
}

TEST(Event, RunsListenersInOrderAndRemovesThemById) {
    engine::Event<int> event;
    std::vector<std::string> calls;
    auto first = event.AddListener([&](int v) { calls.push_back("a" + std::to_string(v)); });
    event.AddListener([&](int v) { calls.push_back("b" + std::to_string(v)); });
    event.Invoke(1);
    event.RemoveListener(first);
    event.Invoke(2);
    event.RemoveAllListeners();
    event.Invoke(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "b2"}));
}

TEST(Event, ListenerThatRemovesAllListenersDuringInvokeIsSafe) {
    engine::Event<> event;
    int calls = 0;
    // The removal takes effect after the running Invoke: the count goes to 1, then 2, and the
    // second Invoke adds nothing.
    event.AddListener([&] { ++calls; event.RemoveAllListeners(); });
    event.AddListener([&] { ++calls; });
    event.Invoke();  // both run this time
    event.Invoke();
    EXPECT_EQ(calls, 2);
}
