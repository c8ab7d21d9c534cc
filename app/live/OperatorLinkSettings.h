#pragma once
#include <string>

namespace Cantrel::Runtime {

// Where the operator link finds the operator's control tool: plain ws to port 9600 on this
// machine. Empty keeps the link off (tests that do not exercise it).
struct OperatorLinkSettings {
    static inline const std::string kDefaultServerUri = "ws://127.0.0.1:9600/";
    static inline std::string s_ServerUri = kDefaultServerUri;
};

}  // namespace Cantrel::Runtime
