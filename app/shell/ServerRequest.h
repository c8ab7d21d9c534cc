#pragma once
// How every feature talks to the back-end: requests built from a `ParloraSettings` endpoint (a
// complete URL), the login token header, JSON bodies, the outcome tests and the failure toast.
//
//   engine::Routine NpcPanel::Load(int npcId) {
//       auto request = ServerRequest::PostRecord(ParloraSettings::USER_NPC_GETINFO_URL, NpcIdData{npcId},
//                                                {.timeoutSeconds = 10});
//       co_await request.Send();
//       if (!ServerRequest::TransferSucceeded(request)) {
//           ServerRequest::ReportFailure(request);  // log + "连接服务器失败。原因：<error>"
//           co_return;
//       }
//       auto reply = engine::json::Read<Response>(request.text());  // nullopt: not a reply
//       if (!reply || reply->code != 200) { ... the feature's own failure text ... }
//   }
//
//   // An endpoint that goes without the token, with a query:
//   auto request = ServerRequest::Get(
//       ServerRequest::Url(ParloraSettings::APP_NEWS, {{"page", "1"}, {"q", ServerRequest::EscapeQueryValue(typed)}}),
//       {.withToken = false});
//
// "Authori-zation" is read from "key_user_token" when the request is built (the empty string when
// the key is missing), so build it in the routine step that sends it. The token is never logged.
// Main thread only.

#include <string>
#include <utility>
#include <vector>

#include "engine/Json.h"
#include "engine/WebRequest.h"

struct ServerRequestOptions {
    bool withToken = true;   // false for the endpoints that go without the login token
    int timeoutSeconds = 0;  // 0 = none; nothing is retried
};

class ServerRequest {
public:
    using Options = ServerRequestOptions;
    using Query = std::vector<std::pair<std::string, std::string>>;

    static inline const std::string kTokenHeader = "Authori-zation";
    static inline const std::string kFailurePrefix = "连接服务器失败。原因：";

    // endpoint + "?" + key=value joined with "&"; values go in as given (escape typed text first).
    static std::string Url(const std::string& endpoint, const Query& query);
    // UTF-8 percent-encoding of one query value: everything but A-Z a-z 0-9 - . _ ~ as %XX.
    static std::string EscapeQueryValue(const std::string& value);

    static engine::WebRequest Get(const std::string& url, Options options = {});
    // A JSON body (UTF-8) with "Content-Type: application/json".
    static engine::WebRequest PostJson(const std::string& url, std::string json, Options options = {});
    template <class Record>
    static engine::WebRequest PostRecord(const std::string& url, const Record& record, Options options = {}) {
        return PostJson(url, engine::json::Write(record), options);
    }
    // A POST with no body and no content type.
    static engine::WebRequest PostEmpty(const std::string& url, Options options = {});
    // application/x-www-form-urlencoded fields.
    static engine::WebRequest PostForm(const std::string& url,
                                       const std::vector<std::pair<std::string, std::string>>& fields,
                                       Options options = {});
    static engine::WebRequest PostMultipart(const std::string& url, std::vector<engine::MultipartFormSection> form,
                                            Options options = {});
    // Applies the options to a request built otherwise (token read now, time-out).
    static void Apply(engine::WebRequest& request, Options options);

    // The outcome tests, each on a finished request.
    // A connection was made, the reply was read whole and its status is below 400.
    static bool TransferSucceeded(const engine::WebRequest& request);
    // As above, but a reply whose processing failed still counts as a reply.
    static bool NoConnectionOrHttpError(const engine::WebRequest& request);
    // An HTTP error status counts as a reply too.
    static bool NoConnectionError(const engine::WebRequest& request);
    // No test: the transfer has ended, however.
    static bool Finished(const engine::WebRequest& request);

    // Logs the error and shows the toast "连接服务器失败。原因：" + error.
    static void ReportFailure(const std::string& error);
    static void ReportFailure(const engine::WebRequest& request) { ReportFailure(request.error()); }
};
