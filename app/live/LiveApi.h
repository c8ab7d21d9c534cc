#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/Task.h"
#include "engine/WebRequest.h"

namespace Cantrel::Runtime {

// HTTP calls of a live session. The start and end calls go to the platform's open interface;
// the heartbeat calls go to the back-end server with the signed-in user's token. Every call
// completes, on the main thread, with the reply text ("" when nothing arrived), whatever the
// status; only the heartbeat loop reads it.
class LiveApi {
public:
    static inline bool isTestEnv = false;
    // Base addresses of the platform's open interface (its production host over HTTPS, its
    // test host over plain HTTP); set from the deployment's configuration.
    static inline std::string s_ProductionDomain = "https://open-interface.invalid";
    static inline std::string s_TestDomain = "http://test-open-interface.invalid";

    static inline const std::string k_InteractivePlayStart = "/v2/app/start";
    static inline const std::string k_InteractivePlayEnd = "/v2/app/end";
    static inline const std::string k_InteractivePlayHeartBeat = "/v2/app/heartbeat";
    static inline const std::string k_InteractivePlayBatchHeartBeat = "/v2/app/batchHeartbeat";
    static inline const std::string k_Post = "POST";

    using HeaderTable = std::vector<std::pair<std::string, std::string>>;

    static std::string OpenLiveDomain();

    static engine::Task<std::string> StartInteractivePlay(std::string code, std::string appId);
    static engine::Task<std::string> EndInteractivePlay(std::string appId, std::string gameId);
    // An empty game id sends an empty (signed) body.
    static engine::Task<std::string> HeartBeatInteractivePlay(std::string gameId);
    static engine::Task<std::string> BatchHeartBeatInteractivePlay(std::vector<std::string> gameIds);

    // The request primitive: sets the header table and the method, signs and attaches `param`
    // when present (an empty text counts), sends, and completes with the reply text.
    static engine::Task<std::string> RequestWebUTF8(std::string url, std::string method,
                                                    std::optional<std::string> param,
                                                    std::optional<std::string> cookie, HeaderTable header);

    // The compact bodies, exactly as sent.
    static std::string StartBody(const std::string& code, const std::string& appId);
    static std::string EndBody(const std::string& appId, const std::string& gameId);
    static std::string HeartBeatBody(const std::string& gameId);
    static std::string BatchHeartBeatBody(const std::vector<std::string>& gameIds);
};

}  // namespace Cantrel::Runtime
