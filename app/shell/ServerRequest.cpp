/*
 * Builds requests for the back-end and judges their outcome. Each builder creates the request with
 * its own kind of body, then passes it through Apply, which adds the token header and the
 * time-out. Nothing is sent here: the caller sends the request, picks the outcome test that suits
 * it and may hand the error to ReportFailure.
 */
#include "shell/ServerRequest.h"

#include <curl/curl.h>

#include <memory>

#include "engine/Debug.h"
#include "engine/PlayerPrefs.h"
#include "engine/Toast.h"
#include "shell/GlobalConstants.h"

using engine::WebRequest;

// The pairs {page, 1} and {q, a} add "?page=1&q=a"; an empty query returns the endpoint unchanged.
// The endpoint must not already hold a "?", as the first separator is always one.
std::string ServerRequest::Url(const std::string& endpoint, const Query& query) {
    std::string url = endpoint;
    char separator = '?';
    for (const auto& [key, value] : query) {
        url += separator;
        url += key;
        url += '=';
        url += value;
        separator = '&';
    }
    return url;
}

std::string ServerRequest::EscapeQueryValue(const std::string& value) {
    // "a b&c" becomes "a%20b%26c", so a typed "&" cannot start a new parameter. The buffer belongs
    // to libcurl and must be released with curl_free; a null result gives an empty string.
    if (value.empty()) return "";
    // libcurl's own escaping (RFC 3986 unreserved characters kept); no handle is needed.
    std::unique_ptr<char, decltype(&curl_free)> escaped(
        curl_easy_escape(nullptr, value.data(), static_cast<int>(value.size())), &curl_free);
    return escaped ? std::string(escaped.get()) : std::string();
}

void ServerRequest::Apply(WebRequest& request, Options options) {
    if (options.withToken)
        request.SetRequestHeader(kTokenHeader, engine::PlayerPrefs::GetString(GlobalConstants::KEY_USER_TOKEN));
    // Zero or a negative number leaves the request's own time-out setting alone.
    if (options.timeoutSeconds > 0) request.SetTimeout(options.timeoutSeconds);
}

WebRequest ServerRequest::Get(const std::string& url, Options options) {
    auto request = WebRequest::Get(url);
    Apply(request, options);
    return request;
}

WebRequest ServerRequest::PostJson(const std::string& url, std::string json, Options options) {
    auto request = WebRequest::Post(url, std::move(json), "application/json");
    request.SetRequestHeader("Content-Type", "application/json");
    Apply(request, options);
    return request;
}

// Uses the constructor directly, so no body is ever attached.
WebRequest ServerRequest::PostEmpty(const std::string& url, Options options) {
    WebRequest request(url, "POST");
    Apply(request, options);
    return request;
}

WebRequest ServerRequest::PostForm(const std::string& url,
                                   const std::vector<std::pair<std::string, std::string>>& fields,
                                   Options options) {
    auto request = WebRequest::PostForm(url, fields);
    Apply(request, options);
    return request;
}

WebRequest ServerRequest::PostMultipart(const std::string& url, std::vector<engine::MultipartFormSection> form,
                                        Options options) {
    auto request = WebRequest::Post(url, std::move(form));
    Apply(request, options);
    return request;
}

bool ServerRequest::TransferSucceeded(const WebRequest& request) {
    return request.result() == WebRequest::Result::Success;
}

// True means neither error occurred. A request still under way gives false, so callers must await
// Send first.
bool ServerRequest::NoConnectionOrHttpError(const WebRequest& request) {
    return request.isDone() && request.result() != WebRequest::Result::ConnectionError &&
           request.result() != WebRequest::Result::ProtocolError;
}

bool ServerRequest::NoConnectionError(const WebRequest& request) {
    return request.isDone() && request.result() != WebRequest::Result::ConnectionError;
}

bool ServerRequest::Finished(const WebRequest& request) { return request.isDone(); }

void ServerRequest::ReportFailure(const std::string& error) {
    engine::Debug::LogWarning("Request failed: " + error);
    engine::Toast::Show(kFailurePrefix + error);
}
