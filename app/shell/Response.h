#pragma once
// The reply envelopes of the back-end server.

#include <string>
#include <vector>

#include "engine/Json.h"

// The common envelope: code 200 is success; message often holds a second JSON document.
struct Response {
    int code = 0;
    std::string message;
    std::string data;
};
JSON_RECORD(Response, code, message, data)

// The two-field envelope (send code, story events, chat-history edit, model URL).
struct ResponseData {
    int code = 0;
    std::string message;
};
JSON_RECORD(ResponseData, code, message)

// The envelope with a typed payload.
template <class T>
struct ParloraResponse {
    int code = 0;
    std::string message;
    T data{};
    JSON_RECORD_INLINE(ParloraResponse, code, message, data)
};

// One page of a paged list, always the data of a ParloraResponse.
template <class T>
struct ParloraListPageData {
    int page = 0;  // 1-based
    int limit = 0;
    int totalPage = 0;
    int total = 0;
    std::vector<T> list;
    JSON_RECORD_INLINE(ParloraListPageData, page, limit, totalPage, total, list)
};
