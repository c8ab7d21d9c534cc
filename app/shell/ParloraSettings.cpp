#include "shell/ParloraSettings.h"

#include <cstdlib>

void ParloraSettings::SetBaseUrl(const std::string& url) {
    std::string base = url;
    while (!base.empty() && base.back() == '/') base.pop_back();
    BASE_URL = base;
    const std::string front = base + "/api/front";
#define PARLORA_ENDPOINT_SET(name, path) name = front + path;
    PARLORA_ENDPOINTS(PARLORA_ENDPOINT_SET)
#undef PARLORA_ENDPOINT_SET
}

std::string ParloraSettings::ChooseBaseUrl(const std::string& option) {
    if (!option.empty()) return option;
    if (const char* env = std::getenv("PARLORA_BASE_URL"); env && *env) return env;
    return PARLORA_DEFAULT_BASE_URL;
}
