#include "LocalBackend.h"

#include <lame/lame.h>

#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include <engine/Json.h>

namespace {

using engine::json::Dump;
using engine::json::Value;

constexpr const char* kApi = "/api/front";

std::string Envelope(int code, const std::string& message, const Value& data = "") {
    return Dump(Value{{"code", code}, {"message", message}, {"data", data}});
}

struct Character {
    int npcId;
    const char* name;
    const char* sex;
    int favor;
};

const Character kCharacters[] = {{1, "小樱", "0", 60}, {2, "阿凛", "0", 35}, {3, "千夏", "0", 80}};

const char* kReplies[] = {"你好呀，今天过得怎么样？", "嗯嗯，我在听呢。", "真有意思！再多讲一点吧。",
                          "我也这么觉得～", "要不要一起去散步？"};

Value NpcEntry(const Character& c) {
    return Value{{"npcId", c.npcId},     {"name", c.name},       {"sex", 0},           {"modify", 0},
                 {"pos", ""},            {"imagepath", ""},      {"modelpath", "0"},   {"voiceid", 1},
                 {"favorPercent", c.favor}, {"stickie", 0}};
}

// A second of a soft two-note tone as MP3 (LAME, mono, 22050 Hz, with its info frame).
std::string ToneMp3() {
    constexpr int rate = 22050, frames = rate;
    std::vector<short> pcm(frames);
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double hz = i < frames / 2 ? 523.25 : 659.25;
        const double envelope = std::min(1.0, std::min(t, 1.0 - t) * 20.0);
        pcm[static_cast<std::size_t>(i)] = static_cast<short>(8000.0 * envelope * std::sin(2 * M_PI * hz * t));
    }
    lame_global_flags* lame = lame_init();
    lame_set_in_samplerate(lame, rate);
    lame_set_out_samplerate(lame, rate);
    lame_set_num_channels(lame, 1);
    lame_set_mode(lame, MONO);
    lame_set_brate(lame, 64);
    lame_set_quality(lame, 7);
    lame_init_params(lame);
    std::vector<unsigned char> out(static_cast<std::size_t>(1.25 * frames + 7200) + 7200);
    int n = lame_encode_buffer(lame, pcm.data(), pcm.data(), frames, out.data(), static_cast<int>(out.size()));
    if (n < 0) n = 0;
    const int tail = lame_encode_flush(lame, out.data() + n, static_cast<int>(out.size()) - n);
    if (tail > 0) n += tail;
    unsigned char tag[2880];
    const std::size_t tagSize = lame_get_lametag_frame(lame, tag, sizeof tag);
    if (tagSize > 0 && tagSize <= static_cast<std::size_t>(n)) std::memcpy(out.data(), tag, tagSize);
    lame_close(lame);
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<std::size_t>(n));
}

}  // namespace

struct LocalBackend::World {
    std::mutex mutex;
    std::string token;  // the signed-in session's token; empty before the first login
    int turns = 0;
    std::string tone = ToneMp3();
    // The dance library and its shares.
    std::vector<Value> dances;
    std::vector<Value> shares;
    // Character models and avatars uploaded in this run, by character id, and character shares.
    std::map<int, std::pair<std::string, std::string>> models;  // file name, bytes
    std::map<int, std::string> avatars;
    std::vector<Value> npcShares;
    // The memory of each character's conversation, oldest first, and the next message id.
    std::map<int, std::vector<Value>> memory;
    int nextMessage = 1;

    void Remember(int npcId, const std::string& role, const std::string& content) {
        memory[npcId].push_back(Value{{"uuid", "m" + std::to_string(nextMessage++)}, {"role", role},
                                      {"content", content}, {"flag", 0}, {"isGroup", 0}});
    }
};

namespace {

Value EmptyDance(int id) {
    return Value{{"id", id}, {"triggerWord", ""}, {"name", "舞蹈" + std::to_string(id)}, {"detail", ""}, {"copyright", ""},
                 {"imagePath", ""}, {"modelPath", ""}, {"category", 0}, {"modify", 0}};
}

int BodyInt(const ReceivedRequest& r, const char* key) {
    auto body = r.Json();
    return body && body->is_object() && (*body)[key].is_number_integer() ? (*body)[key].get<int>() : 0;
}

// A page of a list as the paged replies carry it.
std::string PageOf(const std::vector<Value>& items, const ReceivedRequest& r) {
    const int limit = std::max(1, std::atoi(r.Query("limit").value_or("20").c_str()));
    const int total = static_cast<int>(items.size());
    const int pages = (total + limit - 1) / limit;
    const int page = std::max(1, std::atoi(r.Query("page").value_or("1").c_str()));
    Value list = Value::array();
    for (int i = (page - 1) * limit; i < std::min(total, page * limit); ++i) list.push_back(items[static_cast<std::size_t>(i)]);
    return Envelope(200, "", Value{{"page", page}, {"limit", limit}, {"totalPage", pages}, {"total", total}, {"list", list}});
}

}  // namespace

// The dance library: a few empty dances to start with; adds, edits, uploads and shares are kept
// for the run.
void LocalBackend::AddDanceRoutes() {
    auto world = world_;
    auto path = [](const char* p) { return std::string(kApi) + p; };
    for (int id = 1; id <= 3; ++id) world->dances.push_back(EmptyDance(id));
    server_.On("GET", path("/user/dance/list"), [world](const ReceivedRequest& r) {
        std::lock_guard lock(world->mutex);
        return Reply::Json(PageOf(world->dances, r));
    });
    server_.On("POST", path("/user/dance/getinfo"), [world](const ReceivedRequest& r) {
        std::lock_guard lock(world->mutex);
        const int id = BodyInt(r, "id");
        for (const auto& d : world->dances)
            if (d["id"] == id) return Reply::Json(Envelope(200, Dump(d)));
        return Reply::Json(Envelope(404, "动作不存在"));
    });
    server_.On("POST", path("/user/dance/add"), [world](const ReceivedRequest&) {
        std::lock_guard lock(world->mutex);
        world->dances.insert(world->dances.begin(), EmptyDance(static_cast<int>(world->dances.size()) + 1));
        return Reply::Json(Envelope(200, "添加成功"));
    });
    server_.On("POST", path("/user/dance/update"), [world](const ReceivedRequest& r) {
        std::lock_guard lock(world->mutex);
        auto body = r.Json();
        if (!body || !body->is_object()) return Reply::Json(Envelope(400, "数据异常"));
        for (auto& d : world->dances)
            if (d["id"] == (*body)["id"])
                for (const char* key : {"name", "triggerWord", "detail"})
                    if ((*body)[key].is_string()) d[key] = (*body)[key];
        return Reply::Json(Envelope(200, "修改成功"));
    });
    server_.On("POST", path("/user/dance/model/upload"), Reply::Json(Envelope(200, "上传成功")));
    server_.On("POST", path("/user/dance/image/upload"), Reply::Json(Envelope(200, "上传成功")));
    server_.On("POST", path("/user/share/create"), [world](const ReceivedRequest& r) {
        std::lock_guard lock(world->mutex);
        auto body = r.Json();
        const int id = static_cast<int>(world->shares.size()) + 1;
        const std::string code = "DANCE" + std::to_string(1000 + id);
        const std::string name = body && body->is_object() && (*body)["name"].is_string() ? (*body)["name"].get<std::string>() : "";
        world->shares.push_back(Value{{"id", id}, {"uid", 1}, {"name", name}, {"pullCount", 0}, {"contentType", 0},
                                      {"shareJson", ""}, {"shareCode", code}, {"visible", 1}, {"message", ""},
                                      {"createTime", 0}, {"endTime", 0}, {"imagePath", ""}});
        return Reply::Json(Envelope(200, code));
    });
    server_.On("GET", path("/user/share/get"), [world](const ReceivedRequest& r) {
        std::lock_guard lock(world->mutex);
        for (const auto& s : world->shares)
            if (s["shareCode"] == r.Query("code").value_or("")) return Reply::Json(Envelope(200, "领取成功"));
        return Reply::Json(Envelope(404, "分享码无效"));
    });
    server_.On("GET", path("/user/share/my/list"), [world](const ReceivedRequest&) {
        std::lock_guard lock(world->mutex);
        Value list = Value::array();
        for (const auto& s : world->shares) list.push_back(s);
        return Reply::Json(Envelope(200, Dump(list)));
    });
    server_.On("POST", path("/user/share/my/update"), [world](const ReceivedRequest& r) {
        std::lock_guard lock(world->mutex);
        const int id = BodyInt(r, "id");
        for (auto& s : world->shares)
            if (s["id"] == id) {
                s["visible"] = BodyInt(r, "visible");
                return Reply::Json(Envelope(200, Dump(s)));
            }
        return Reply::Json(Envelope(404, "分享不存在"));
    });
    server_.On("GET", path("/user/share/pub/list"), [world](const ReceivedRequest& r) {
        std::lock_guard lock(world->mutex);
        std::vector<Value> open;
        for (const auto& s : world->shares)
            if (s["visible"] == 10) open.push_back(s);
        return Reply::Json(PageOf(open, r));
    });
}

LocalBackend::LocalBackend() : world_(std::make_shared<World>()) {
    auto world = world_;
    auto path = [](const char* p) { return std::string(kApi) + p; };
    server_.On("GET", path("/app/info/agreement"), Reply::Json(Envelope(200, "{}")));
    server_.On("POST", path("/phone/sendCode"), [](const ReceivedRequest& r) {
        if (r.Query("phone") != kPhone) return Reply::Json(Envelope(400, "该手机号未注册，请使用 13800000000"));
        return Reply::Json(Envelope(200, "验证码已发送"));
    });
    server_.On("POST", path("/login/mobile"), [world](const ReceivedRequest& r) {
        auto body = r.Json();
        if (!body || !body->is_object() || body->value("phone", "") != kPhone || body->value("captcha", "") != kCode)
            return Reply::Json(Envelope(400, "手机号或验证码错误"));
        std::lock_guard lock(world->mutex);
        world->token = "local-token-" + std::to_string(world->turns + 1);
        return Reply::Json(Dump(Value{{"code", 200},
                                      {"message", ""},
                                      {"data", {{"token", world->token}, {"uid", 1}, {"nikeName", "体验用户"},
                                                {"phone", kPhone}, {"email", ""}}}}));
    });
    // The token check of a later start: any token of this run's login passes.
    server_.On("GET", path("/user"), [world](const ReceivedRequest& r) {
        std::lock_guard lock(world->mutex);
        if (world->token.empty() || r.Header("Authori-zation") != world->token)
            return Reply::Json(Envelope(401, "未登录"), 200);
        return Reply::Json(Dump(Value{{"code", 200},
                                      {"message", ""},
                                      {"data", {{"uid", 1}, {"nickname", "体验用户"}, {"phone", kPhone}}}}));
    });
    server_.On("GET", path("/v2/user/npc/simpleList"), [](const ReceivedRequest&) {
        Value list = Value::array();
        for (const auto& c : kCharacters) list.push_back(NpcEntry(c));
        const auto n = static_cast<int>(list.size());
        return Reply::Json(Envelope(200, "", Value{{"page", 1}, {"limit", 20}, {"totalPage", 1}, {"total", n}, {"list", list}}));
    });
    server_.On("POST", path("/user/npc/getinfo"), [](const ReceivedRequest& r) {
        auto body = r.Json();
        const int id = body && body->is_object() ? body->value("npcId", 1) : 1;
        const Character* found = &kCharacters[0];
        for (const auto& c : kCharacters)
            if (c.npcId == id) found = &c;
        Value npc = NpcEntry(*found);
        npc["calluser"] = "你";
        return Reply::Json(Envelope(200, Dump(npc)));
    });
    server_.On("POST", path("/ai/chat/text"), [world](const ReceivedRequest& r) {
        std::lock_guard lock(world->mutex);
        const char* answer = kReplies[world->turns++ % (sizeof kReplies / sizeof *kReplies)];
        auto body = r.Json();
        // Flash memory (mem 0) stays in the app: the server records only short and long memory.
        const bool kept = body && body->is_object() && body->value("mem", 0) != 0;
        if (kept && (*body)["query"].is_string()) {
            const int npcId = BodyInt(r, "npcId");
            world->Remember(npcId, "user", (*body)["query"].get<std::string>());
            world->Remember(npcId, "assistant", answer);
        }
        Value doc = {{"answer", answer}, {"emo", 10}, {"mode", 0}, {"isGroup", 0}};
        return Reply::Json(Envelope(200, Dump(doc)));
    });
    server_.On("POST", path("/ai/chat/tts"), [world](const ReceivedRequest&) { return Reply::Bytes(world->tone, "audio/mpeg"); });
    AddDanceRoutes();
    AddCharacterRoutes();
    AddStageRoutes();
    AddMemoryRoutes();
}

// The conversation memory: pages of 10 newest first, before a message id when one is given.
void LocalBackend::AddMemoryRoutes() {
    auto world = world_;
    auto path = [](const char* p) { return std::string(kApi) + p; };
    auto npcIdOf = [](const ReceivedRequest& r) { return std::atoi(r.Query("npcId").value_or("0").c_str()); };
    server_.On("GET", path("/ai/memchat/history"), [world, npcIdOf](const ReceivedRequest& r) {
        std::lock_guard lock(world->mutex);
        const auto& items = world->memory[npcIdOf(r)];
        std::size_t end = items.size();
        if (auto anchor = r.Query("messageId")) {
            end = 0;
            for (std::size_t i = 0; i < items.size(); ++i)
                if (items[i]["uuid"] == *anchor) end = i;
        }
        Value page = Value::array();
        for (std::size_t i = end, n = 0; i > 0 && n < 10; --i, ++n) page.push_back(items[i - 1]);
        return Reply::Json(Envelope(200, Dump(page)));
    });
    server_.On("GET", path("/ai/memchat/history/recall"), [world, npcIdOf](const ReceivedRequest& r) {
        std::lock_guard lock(world->mutex);
        auto& items = world->memory[npcIdOf(r)];
        const std::string id = r.Query("messageId").value_or("");
        auto it = std::find_if(items.begin(), items.end(), [&](const Value& v) { return v["uuid"] == id; });
        if (it == items.end()) return Reply::Json(Envelope(404, "记录不存在"));
        items.erase(it, items.end());
        return Reply::Json(Envelope(200, "回溯成功"));
    });
    server_.On("GET", path("/ai/memchat/history/clear"), [world, npcIdOf](const ReceivedRequest& r) {
        std::lock_guard lock(world->mutex);
        world->memory.erase(npcIdOf(r));
        return Reply::Json(Envelope(200, "清空成功"));
    });
    server_.On("POST", path("/ai/memchat/history/edit"), [world](const ReceivedRequest& r) {
        auto body = r.Json();
        if (!body || !body->is_object() || !(*body)["messageId"].is_string() || !(*body)["text"].is_string())
            return Reply::Json(Dump(Value{{"code", 400}, {"message", "参数错误"}}));
        std::lock_guard lock(world->mutex);
        for (auto& v : world->memory[BodyInt(r, "npcId")])
            if (v["uuid"] == (*body)["messageId"]) {
                v["content"] = (*body)["text"];
                return Reply::Json(Dump(Value{{"code", 200}, {"message", "修改成功"}}));
            }
        return Reply::Json(Dump(Value{{"code", 404}, {"message", "记录不存在"}}));
    });
}

// Model uploads and resets, avatars and character shares, kept for the run.
void LocalBackend::AddCharacterRoutes() {
    auto world = world_;
    auto path = [](const char* p) { return std::string(kApi) + p; };
    const std::string base = server_.BaseUrl();
    auto npcIdOf = [](const ReceivedRequest& r) { return std::atoi(r.Query("npcId").value_or("0").c_str()); };
    server_.On("POST", path("/user/npc/model/update"), [world, npcIdOf](const ReceivedRequest& r) {
        const ReceivedPart* part = r.Part("file");
        if (!part || part->filename.empty()) return Reply::Json(Envelope(400, "缺少模型文件"));
        std::lock_guard lock(world->mutex);
        const int id = npcIdOf(r);
        world->models[id] = {part->filename, part->data};
        return Reply::Json(Envelope(200, "/npc/" + std::to_string(id) + "/" + part->filename));
    });
    server_.On("GET", path("/user/npc/model/reset"), [world, npcIdOf](const ReceivedRequest& r) {
        std::lock_guard lock(world->mutex);
        world->models.erase(npcIdOf(r));
        return Reply::Json(Envelope(200, "0"));
    });
    server_.On("POST", path("/user/npc/model/getUrl"), [world, base, npcIdOf](const ReceivedRequest& r) {
        std::lock_guard lock(world->mutex);
        const int id = npcIdOf(r);
        if (!world->models.count(id)) return Reply::Json(Envelope(404, "模型不存在"));
        return Reply::Json(Envelope(200, base + "/files/npc/model?npcId=" + std::to_string(id)));
    });
    server_.On("GET", "/files/npc/model", [world, npcIdOf](const ReceivedRequest& r) {
        std::lock_guard lock(world->mutex);
        auto it = world->models.find(npcIdOf(r));
        if (it == world->models.end()) return Reply::Status(404);
        return Reply::Bytes(it->second.second).Header("Content-Disposition",
                                                      "attachment; filename=\"" + it->second.first + "\"");
    });
    server_.On("POST", path("/user/npc/avatar/update"), [world, npcIdOf](const ReceivedRequest& r) {
        const ReceivedPart* part = r.Part("file");
        if (!part) return Reply::Json(Envelope(400, "缺少图片"));
        std::lock_guard lock(world->mutex);
        world->avatars[npcIdOf(r)] = part->data;
        return Reply::Json(Envelope(200, "上传成功"));
    });
    server_.On("POST", path("/user/npc/avatar/get"), [world](const ReceivedRequest& r) {
        const auto form = r.Form();
        auto id = form.find("npcId");
        std::lock_guard lock(world->mutex);
        auto it = id == form.end() ? world->avatars.end() : world->avatars.find(std::atoi(id->second.c_str()));
        if (it == world->avatars.end()) return Reply::Status(404);
        return Reply::Bytes(it->second, "image/jpeg");
    });
    server_.On("POST", path("/user/npc/share/create"), [world](const ReceivedRequest& r) {
        auto body = r.Json();
        std::lock_guard lock(world->mutex);
        const int id = static_cast<int>(world->npcShares.size()) + 1;
        const std::string code = "NPC" + std::to_string(2000 + id);
        const std::string name = body && body->is_object() && (*body)["name"].is_string() ? (*body)["name"].get<std::string>() : "";
        const std::string npcs = body && body->is_object() ? Dump((*body)["npcs"]) : "[]";
        world->npcShares.push_back(Value{{"id", id}, {"uid", 1}, {"name", name}, {"npcJson", npcs}, {"shareCode", code},
                                         {"visible", 1}, {"pullCount", 0}, {"message", ""}, {"createTime", 0},
                                         {"endTime", 0}, {"imagepath", ""}});
        return Reply::Json(Envelope(200, code));
    });
    server_.On("GET", path("/user/npc/share/get"), [world](const ReceivedRequest& r) {
        std::lock_guard lock(world->mutex);
        for (auto& s : world->npcShares)
            if (s["shareCode"] == r.Query("code").value_or("")) {
                s["pullCount"] = s["pullCount"].get<int>() + 1;
                return Reply::Json(Envelope(200, "领取成功"));
            }
        return Reply::Json(Envelope(404, "分享码无效"));
    });
    server_.On("GET", path("/user/npc/share/my/list"), [world](const ReceivedRequest&) {
        std::lock_guard lock(world->mutex);
        Value list = Value::array();
        for (const auto& s : world->npcShares) list.push_back(s);
        return Reply::Json(Envelope(200, Dump(list)));
    });
    server_.On("POST", path("/user/npc/share/my/update"), [world](const ReceivedRequest& r) {
        std::lock_guard lock(world->mutex);
        const int id = BodyInt(r, "id");
        for (auto& s : world->npcShares)
            if (s["id"] == id) {
                s["visible"] = BodyInt(r, "visible");
                return Reply::Json(Envelope(200, Dump(s)));
            }
        return Reply::Json(Envelope(404, "分享不存在"));
    });
    server_.On("GET", path("/v2/user/npc/share/pub/list"), [world](const ReceivedRequest& r) {
        std::lock_guard lock(world->mutex);
        const std::string name = r.Query("name").value_or("");
        std::vector<Value> open;
        for (const auto& s : world->npcShares)
            if (s["visible"] == 10 && s["name"].get<std::string>().find(name) != std::string::npos) open.push_back(s);
        return Reply::Json(PageOf(open, r));
    });
}

// The stage: two places in each built-in scene with a seat and a bed, and AI songs that finish a
// few polls after they are asked for.
void LocalBackend::AddStageRoutes() {
    auto world = world_;
    auto path = [](const char* p) { return std::string(kApi) + p; };
    const std::string base = server_.BaseUrl();
    server_.On("GET", path("/user/interact/subscene/list"), [](const ReceivedRequest& r) {
        const int pid = std::atoi(r.Query("pid").value_or("0").c_str());
        static const char* kScenes[] = {"海边", "房间", "教室"};
        const std::string scene = kScenes[std::clamp(pid, 0, 2)];
        Value list = Value::array();
        for (int i = 1; i <= 2; ++i) {
            const float x = static_cast<float>(i * 2 - 3);
            Value json{{"cam_params", {x, 1.4f, -3.0f, 0.0f}}, {"npc_params", {x, 0.0f, 0.0f, 180.0f}}};
            list.push_back(Value{{"id", pid * 10 + i}, {"pid", pid}, {"actid", 11}, {"name", scene + std::to_string(i)},
                                 {"prompt", "我们来到了" + scene}, {"json", Dump(json)},
                                 {"dialog", "去" + scene + std::to_string(i) + "吗？"}, {"imagePath", ""}, {"detail", ""}});
        }
        return Reply::Json(Envelope(200, "", list));
    });
    server_.On("GET", path("/user/interact/actpoint/list"), [](const ReceivedRequest& r) {
        const int pid = std::atoi(r.Query("pid").value_or("0").c_str());
        Value list = Value::array();
        const struct { const char* dialog; int act; float x; } points[] = {{"坐下休息吗？", 10, -1.0f}, {"躺下睡一会吗？", 20, 1.0f}};
        int id = pid * 100;
        for (const auto& p : points) {
            Value json{{"point_params", {p.x, 0.6f, 1.0f}},
                       {"cam_params", {p.x, 1.4f, -2.0f, 0.0f}},
                       {"npc_params", {p.x, 0.0f, 1.0f, 180.0f}},
                       {"npc_act", p.act}};
            list.push_back(Value{{"id", ++id}, {"pid", pid}, {"actid", 0}, {"name", ""}, {"prompt", ""},
                                 {"json", Dump(json)}, {"dialog", p.dialog}, {"imagePath", ""}, {"detail", ""}});
        }
        return Reply::Json(Envelope(200, "", list));
    });
    struct Songs {
        std::mutex mutex;
        std::vector<Value> list;
        std::map<std::string, int> polls;
    };
    auto songs = std::make_shared<Songs>();
    auto song = [base](const std::string& sid, const std::string& title, const std::string& tags, bool complete) {
        return Value{{"sid", sid}, {"image_url", ""}, {"image_large_url", ""}, {"title", title}, {"tags", tags},
                     {"prompt", ""}, {"video_url", base + "/files/song?kind=video&sid=" + sid},
                     {"audio_url", base + "/files/song?sid=" + sid}, {"status", complete ? "complete" : "streaming"}};
    };
    songs->list.push_back(song("local-1", "海边的风", "pop", true));
    server_.On("GET", path("/ai/song/list"), [songs](const ReceivedRequest&) {
        std::lock_guard lock(songs->mutex);
        return Reply::Json(Dump(Value{{"code", 200}, {"message", Dump(Value{{"songs", songs->list}})}}));
    });
    server_.On("GET", path("/ai/song/feed"), [songs](const ReceivedRequest& r) {
        std::lock_guard lock(songs->mutex);
        const std::string sid = r.Query("sid").value_or("");
        for (Value& s : songs->list) {
            if (s["sid"] != sid) continue;
            if (++songs->polls[sid] >= 2) s["status"] = "complete";
            return Reply::Json(Dump(Value{{"code", 200}, {"message", Dump(s)}}));
        }
        return Reply::Json(Dump(Value{{"code", 404}, {"message", "没有这首歌"}}));
    });
    server_.On("POST", path("/ai/song/generate"), [songs, song](const ReceivedRequest& r) {
        auto body = r.Json().value_or(Value::object());
        std::lock_guard lock(songs->mutex);
        const std::string sid = "local-" + std::to_string(songs->list.size() + 1);
        songs->list.push_back(song(sid, body.value("title", "新歌"), body.value("tags", ""), false));
        return Reply::Json(Dump(Value{{"code", 200}, {"message", "ok"}}));
    });
    server_.On("POST", path("/ai/song/text"), [](const ReceivedRequest& r) {
        auto body = r.Json().value_or(Value::object());
        const bool style = body.value("type", 0) == 1;
        return Reply::Json(Dump(Value{{"code", 200}, {"message", style ? "轻快的流行乐" : "海风吹过沙滩，我们一起唱"}}));
    });
    server_.On("GET", "/files/song", [world](const ReceivedRequest&) { return Reply::Bytes(world->tone, "audio/mpeg"); });
}
