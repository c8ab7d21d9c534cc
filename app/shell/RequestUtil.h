#pragma once
// The user-record request shared by the auto-login and the user centre.

#include <functional>
#include <string>

#include "engine/Json.h"
#include "engine/MonoBehaviour.h"
#include "engine/Routine.h"
#include "engine/WebRequest.h"

struct UserData {
    std::string nickname;
    std::string avatar;
    std::string phone;
    int integral = 0;  // points
    int experience = 0;
    int level = 0;
    int collectCount = 0;
};
JSON_RECORD(UserData, nickname, avatar, phone, integral, experience, level, collectCount)

struct UserResponse {
    int code = 0;
    std::string message;
    UserData data;
};
JSON_RECORD(UserResponse, code, message, data)

class RequestUtil {
public:
    using OnResponseDelegate = std::function<void(const UserResponse&)>;
    using OnErrorDelegate = std::function<void(const std::string& error)>;

    // The error text when a reply arrived but is no user record.
    static inline const std::string kUnreadableReply = "Unreadable reply";

    // GET USER_URL with the stored token, run as a routine of host; the outcome arrives in one of
    // the callbacks (either may be empty), or not at all if the host goes away first.
    static void RequestUserInfo(engine::MonoBehaviour* host, OnResponseDelegate onSuccess, OnErrorDelegate onError);
    // Sends the request and reports it: a connection error or HTTP error status goes to onError
    // with the transfer's text; otherwise the reply is read as a UserResponse for onSuccess (its
    // code is the caller's business). A reply that cannot be read goes to onError.
    static engine::Routine SendRequest(engine::WebRequest request, OnResponseDelegate onSuccess,
                                       OnErrorDelegate onError);
};
