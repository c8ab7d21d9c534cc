/*
 * Checks the live client at three depths: over a socket to FakeLiveServer, through ProcessPacket
 * with hand-built frames, and through ProcessNotice with bare JSON. A Recorder subscribes to the
 * client's events, and the assertions read what it stored. The socket tests attach the Recorder,
 * call Connect and pump the player until a condition holds; the direct ones never connect and read
 * their results as soon as the call returns. LogCapture tells whether a notice ended in an error
 * line.
 */
#include <gtest/gtest.h>

#include <thread>

#include "FakeLiveServer.h"
#include "LiveTestSupport.h"
#include "engine/Debug.h"
#include "live/WebSocketLiveClient.h"

using namespace Cantrel::Runtime;
using Cantrel::Runtime::Data::Operation;
using Cantrel::Runtime::Data::Packet;
using Cantrel::Runtime::Data::PacketHeader;
using Cantrel::Runtime::Data::ProtocolVersion;
using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

namespace {

// Builds one frame, header and body, as ProcessPacket takes it. The version is cast without a
// range test, so a test can send one the client does not know, such as 100. The body is copied by
// the string's own length, so zero bytes inside it survive.
Bytes Frame(std::int16_t version, Operation op, const std::string& body) {
    Packet p(PacketHeader(0, 16, ProtocolVersion(version), op, 1), Bytes(body.begin(), body.end()));
    return p.ToBytes();
}

// Keeps what the events delivered, in arrival order. The handlers added by Watch hold this
// object's address, so it must stay in place and exist whenever the client raises an event.
struct Recorder {
    std::vector<Dm> dms;
    std::vector<SendGift> gifts;
    std::vector<Guard> guards;
    std::vector<SuperChat> superChats;
    std::vector<SuperChatDel> superChatDels;
    std::vector<Like> likes;
    std::vector<std::string> raw;
    std::vector<int> popularity;
    int opened = 0;
    // Turns true at the first event from another thread and never goes back, so one check at the
    // end of a test covers everything before it.
    bool offMainThread = false;
    // Taken when the Recorder is built, so build it on the thread that will pump the client.
    std::thread::id mainThread = std::this_thread::get_id();

    void Watch(LiveClient& c) {
        // Copied into each handler below. The comma there runs here() first and stores the value
        // second, so no stored value escapes the thread check.
        auto here = [this] {
            if (std::this_thread::get_id() != mainThread) offMainThread = true;
        };
        c.OnDanmaku.Add([this, here](const Dm& d) { here(), dms.push_back(d); });
        c.OnGift.Add([this, here](const SendGift& g) { here(), gifts.push_back(g); });
        c.OnGuardBuy.Add([this, here](const Guard& g) { here(), guards.push_back(g); });
        c.OnSuperChat.Add([this, here](const SuperChat& s) { here(), superChats.push_back(s); });
        c.OnSuperChatDel.Add([this, here](const SuperChatDel& s) { here(), superChatDels.push_back(s); });
        c.OnLike.Add([this, here](const Like& l) { here(), likes.push_back(l); });
        // The raw text is kept beside the decoded kinds, so a test can also count notices that
        // decode to nothing or fail to decode.
        c.ReceiveNotice.Add([this, here](const std::string& text, const nlohmann::json&) { here(), raw.push_back(text); });
        c.UpdatePopularity.Add([this, here](LiveClient*, int v) { here(), popularity.push_back(v); });
        c.Open.Add([this, here](LiveClient*) { here(), ++opened; });
    }
};

class LiveClientTest : public ::testing::Test {
protected:
    engine::Player player;
    engine::LogCapture log;

    // Callers wrap this in ASSERT_TRUE, because the checks that follow index into lists that are
    // filled only if the wait succeeded.
    bool Pump(WebSocketLiveClient& client, const std::function<bool()>& pred, double seconds = 5.0) {
        return PumpUntil(player, &client, pred, seconds);
    }
};

}  // namespace

TEST_F(LiveClientTest, AuthenticatesThenHeartbeatsAtOnceAndEveryPeriod) {
    FakeLiveServer server;
    server.SetPopularity(1234);
    WebSocketLiveClient client({server.Url()}, R"({"roomid":1,"key":"abc"})");
    // The default is checked first, then replaced before Connect, so that three heartbeats fit
    // into about 0.8 seconds instead of a minute.
    EXPECT_EQ(client.heartbeatPeriod, 30000ms);
    client.heartbeatPeriod = 400ms;
    Recorder rec;
    rec.Watch(client);

    client.Connect();
    // Both directions are awaited: three heartbeats at the server and three popularity replies at
    // the client. Waiting for the heartbeats alone could end before the last reply was handled.
    ASSERT_TRUE(Pump(client, [&] { return server.Received(2).size() >= 3 && rec.popularity.size() >= 3; }));
    const auto frames = server.Received();
    EXPECT_EQ(frames[0].bytes, Packet::Authority(R"({"roomid":1,"key":"abc"})").ToBytes());
    // Authentication must be the first frame and a heartbeat the second. The heartbeat is spelled
    // out in bytes, not built with Packet, so a change in the encoding shows here even when Packet
    // agrees with itself.
    EXPECT_EQ(frames[1].bytes,
              (Bytes{0x00, 0x00, 0x00, 0x10, 0x00, 0x10, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01}));
    const auto beats = server.Received(2);
    // 300 ms is below the 400 ms period, so a first heartbeat that waited for the timer would fail
    // here.
    EXPECT_LT(beats[0].at - frames[0].at, 300ms) << "the first heartbeat goes out when the stream opens";
    // Heartbeats fall near 0, 400 and 800 ms, so the first and third are two periods apart; 750
    // leaves 50 ms for timer jitter.
    EXPECT_GE(beats[2].at - beats[0].at, 750ms) << "later heartbeats follow the period";
    EXPECT_EQ(rec.opened, 1);
    EXPECT_EQ(rec.popularity.front(), 1234);
    EXPECT_FALSE(rec.offMainThread);
    EXPECT_EQ(server.Connections(), 1);
}

TEST_F(LiveClientTest, DecodesEveryNoticeKindOnTheMainThread) {
    FakeLiveServer server;
    WebSocketLiveClient client({server.Url()}, "auth");
    Recorder rec;
    rec.Watch(client);
    client.Connect();
    // Notices are sent only after the authentication reply has raised Open, so none can arrive
    // ahead of it.
    ASSERT_TRUE(Pump(client, [&] { return rec.opened == 1; }));

    // Fields that could be mixed up carry different values: the guard has room 98 where the others
    // have 99, the anchor has uid 7 beside the sender's 12, and the paid message has times 6, 7
    // and 8. The last two entries are an unknown cmd and a message with only its text.
    const std::vector<std::string> notices = {
        R"({"cmd":"LIVE_OPEN_PLATFORM_DM","data":{"uid":11,"uname":"阿猫","uface":"f.png","timestamp":1700000000,)"
        R"("msg":"你好呀","fans_medal_level":3,"fans_medal_name":"喵","fans_medal_wearing_status":true,"guard_level":2,"room_id":99}})",
        R"({"cmd":"LIVE_OPEN_PLATFORM_SEND_GIFT","data":{"room_id":99,"uid":12,"uname":"Bo","uface":"b","gift_id":31,)"
        R"("gift_name":"小花","gift_num":5,"price":1000,"paid":true,"fans_medal_level":1,"fans_medal_name":"m",)"
        R"("fans_medal_wearing_status":false,"guard_level":0,"timestamp":5,"anchor_info":{"uid":7,"uname":"主播","uface":"a"}}})",
        R"({"cmd":"LIVE_OPEN_PLATFORM_GUARD","data":{"guard_level":3,"guard_num":1,"guard_unit":"月","fans_medal_level":4,)"
        R"("fans_medal_name":"n","fans_medal_wearing_status":true,"user_info":{"uid":13,"uname":"Cy","uface":"c"},"room_id":98}})",
        R"({"cmd":"LIVE_OPEN_PLATFORM_SUPER_CHAT","data":{"room_id":99,"uid":14,"uname":"Di","uface":"d","message_id":555,)"
        R"("message":"加油","rmb":30,"timestamp":6,"start_time":7,"end_time":8,"guard_level":1,"fans_medal_level":2,)"
        R"("fans_medal_name":"o","fans_medal_wearing_status":true}})",
        R"({"cmd":"LIVE_OPEN_PLATFORM_SUPER_CHAT_DEL","data":{"room_id":99,"message_ids":[555,556]}})",
        R"({"cmd":"LIVE_OPEN_PLATFORM_LIKE","data":{"uname":"Ed","uid":15,"open_id":"op","uface":"e","timestamp":9,)"
        R"("room_id":99,"like_text":"点赞了","like_count":20,"fans_medal_wearing_status":true,"fans_medal_name":"p","fans_medal_level":5}})",
        R"({"cmd":"LIVE_OPEN_PLATFORM_SOMETHING_NEW","data":{"x":1}})",
        R"({"cmd":"LIVE_OPEN_PLATFORM_DM","data":{"msg":"no name here"}})",
    };
    for (const auto& n : notices) server.SendNotice(n);
    // The raw list grows for the unknown cmd too, so its size tells when all the notices have come
    // through.
    ASSERT_TRUE(Pump(client, [&] { return rec.raw.size() == notices.size(); }));

    EXPECT_EQ(rec.raw, notices);
    ASSERT_EQ(rec.dms.size(), 2u);
    const Dm& dm = rec.dms[0];
    EXPECT_EQ(dm.uid, 11);
    EXPECT_EQ(dm.userName, "阿猫");
    EXPECT_EQ(dm.userFace, "f.png");
    EXPECT_EQ(dm.timestamp, 1700000000);
    EXPECT_EQ(dm.msg, "你好呀");
    EXPECT_EQ(dm.fansMedalLevel, 3);
    EXPECT_EQ(dm.fansMedalName, "喵");
    EXPECT_TRUE(dm.fansMedalWearingStatus);
    EXPECT_EQ(dm.guardLevel, 2);
    EXPECT_EQ(dm.roomId, 99);
    // A missing key leaves its default.
    EXPECT_EQ(rec.dms[1].userName, "");
    EXPECT_EQ(rec.dms[1].uid, 0);
    EXPECT_EQ(rec.dms[1].msg, "no name here");

    ASSERT_EQ(rec.gifts.size(), 1u);
    const SendGift& g = rec.gifts[0];
    EXPECT_EQ(g.roomId, 99);
    EXPECT_EQ(g.uid, 12);
    EXPECT_EQ(g.userName, "Bo");
    EXPECT_EQ(g.userFace, "b");
    EXPECT_EQ(g.giftId, 31);
    EXPECT_EQ(g.giftName, "小花");
    EXPECT_EQ(g.giftNum, 5);
    EXPECT_EQ(g.price, 1000);
    EXPECT_TRUE(g.paid);
    EXPECT_EQ(g.fansMedalLevel, 1);
    EXPECT_EQ(g.fansMedalName, "m");
    EXPECT_FALSE(g.fansMedalWearingStatus);
    EXPECT_EQ(g.timestamp, 5);
    // The nested anchor_info object fills its own fields and leaves the sender's uid of 12 alone.
    EXPECT_EQ(g.anchorInfo.uid, 7);
    EXPECT_EQ(g.anchorInfo.userName, "主播");
    EXPECT_EQ(g.anchorInfo.userFace, "a");

    ASSERT_EQ(rec.guards.size(), 1u);
    const Guard& gu = rec.guards[0];
    EXPECT_EQ(gu.guardLevel, 3);
    EXPECT_EQ(gu.guardNum, 1);
    EXPECT_EQ(gu.guardUnit, "月");
    EXPECT_EQ(gu.fansMedalLevel, 4);
    EXPECT_EQ(gu.fansMedalName, "n");
    EXPECT_TRUE(gu.fansMedalWearingStatus);
    EXPECT_EQ(gu.userInfo.uid, 13);
    EXPECT_EQ(gu.userInfo.userName, "Cy");
    EXPECT_EQ(gu.userInfo.userFace, "c");
    EXPECT_EQ(gu.roomID, 98);

    ASSERT_EQ(rec.superChats.size(), 1u);
    const SuperChat& sc = rec.superChats[0];
    EXPECT_EQ(sc.roomId, 99);
    EXPECT_EQ(sc.uid, 14);
    EXPECT_EQ(sc.userName, "Di");
    EXPECT_EQ(sc.userFace, "d");
    EXPECT_EQ(sc.messageId, 555);
    EXPECT_EQ(sc.message, "加油");
    EXPECT_EQ(sc.rmb, 30);
    EXPECT_EQ(sc.timeStamp, 6);
    EXPECT_EQ(sc.startTime, 7);
    EXPECT_EQ(sc.endTime, 8);
    EXPECT_EQ(sc.guardLevel, 1);
    EXPECT_EQ(sc.fansMedalLevel, 2);
    EXPECT_EQ(sc.fansMedalName, "o");
    EXPECT_TRUE(sc.fansMedalWearingStatus);

    ASSERT_EQ(rec.superChatDels.size(), 1u);
    EXPECT_EQ(rec.superChatDels[0].roomId, 99);
    EXPECT_EQ(rec.superChatDels[0].messageIds, (std::vector<std::int64_t>{555, 556}));

    ASSERT_EQ(rec.likes.size(), 1u);
    const Like& l = rec.likes[0];
    EXPECT_EQ(l.uname, "Ed");
    EXPECT_EQ(l.uid, 15);
    EXPECT_EQ(l.open_id, "op");
    EXPECT_EQ(l.uface, "e");
    EXPECT_EQ(l.timestamp, 9);
    EXPECT_EQ(l.room_id, 99);
    EXPECT_EQ(l.like_text, "点赞了");
    // The JSON key behind this field is like_count.
    EXPECT_EQ(l.unamelike_count, 20);
    EXPECT_TRUE(l.fans_medal_wearing_status);
    EXPECT_EQ(l.fans_medal_name, "p");
    EXPECT_EQ(l.fans_medal_level, 5);

    EXPECT_FALSE(rec.offMainThread);
    // Neither an unknown cmd nor a missing key counts as an error; a key of the wrong type does,
    // as the next test shows.
    EXPECT_EQ(log.Count(engine::LogType::Error), 0);
}

TEST_F(LiveClientTest, WrongTypesAndFailingHandlersAreLoggedAndDropped) {
    WebSocketLiveClient client({"ws://127.0.0.1:1/sub"}, "auth");
    Recorder rec;
    rec.Watch(client);
    int calls = 0;
    // Added after Watch, so it runs behind the handler that records the gift. Its exception must
    // end up in the log and not reach the caller of ProcessNotice.
    client.OnGift.Add([&](const SendGift&) {
        ++calls;
        throw std::runtime_error("handler broke");
    });

    struct Case {
        std::string notice;
        std::string errorPart;
    };
    const Case cases[] = {
        {R"({"cmd":"LIVE_OPEN_PLATFORM_DM","data":{"uname":"x","msg":{"text":"hi"}}})", "type must be string"},
        {R"({"cmd":"LIVE_OPEN_PLATFORM_DM","data":{"uid":"eleven"}})", "type must be number"},
        {R"({"cmd":"LIVE_OPEN_PLATFORM_SUPER_CHAT_DEL","data":{"message_ids":5}})", "type must be array"},
        {R"({"cmd":"LIVE_OPEN_PLATFORM_LIKE","data":"not an object"})", "type must be object, but is string"},
        {R"({"cmd":"LIVE_OPEN_PLATFORM_SEND_GIFT","data":{"anchor_info":[1]}})", "type must be object, but is array"},
        {R"({"cmd":"LIVE_OPEN_PLATFORM_GUARD","data":{"fans_medal_wearing_status":1}})", "type must be boolean"},
        {R"({"cmd":7,"data":{}})", "type must be string"},
        {R"({"cmd":"LIVE_OPEN_PLATFORM_SEND_GIFT","data":{"gift_name":"花"}})", "handler broke"},
    };
    // Clearing the log for each case makes the counts below per notice: exactly one line, and it
    // is an Error.
    for (const auto& c : cases) {
        log.Clear();
        client.ProcessNotice(c.notice);
        const auto lines = log.messages();
        ASSERT_EQ(lines.size(), 1u) << c.notice;
        // rfind from position 0 is a starts-with test: the line must open with the prefix and the
        // full notice, while the reason may stand anywhere in it.
        EXPECT_EQ(lines[0].rfind("json数据解析异常 rawMessage: " + c.notice, 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(c.errorPart), std::string::npos) << lines[0];
        EXPECT_EQ(log.Count(engine::LogType::Error), 1);
    }
    EXPECT_TRUE(rec.dms.empty());
    EXPECT_TRUE(rec.likes.empty());
    EXPECT_TRUE(rec.superChatDels.empty());
    // The table has two gift notices, but the one with an array as anchor_info fails in decoding,
    // before any gift handler is called.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(rec.gifts.size(), 1u);  // the other handler still ran before the failing one
    // The raw event goes out for each case, even when cmd is not a string.
    EXPECT_EQ(rec.raw.size(), std::size(cases));

    // A notice that is not JSON, or has no data, is not caught here: the dispatcher sees it.
    EXPECT_THROW(client.ProcessNotice("not json"), std::invalid_argument);
    // Valid JSON with an array at the top throws the same type as text that is not JSON; an object
    // without data throws out_of_range instead.
    EXPECT_THROW(client.ProcessNotice(R"([{"cmd":"LIVE_OPEN_PLATFORM_DM","data":{}}])"), std::invalid_argument);
    EXPECT_THROW(client.ProcessNotice(R"({"cmd":"LIVE_OPEN_PLATFORM_DM"})"), std::out_of_range);
    // A notice nobody listens to is not decoded at all.
    WebSocketLiveClient quiet({"ws://127.0.0.1:1/sub"}, "");
    log.Clear();
    // An object as msg gives an error line when someone listens, as in the first case above, so an
    // empty log shows that no decoding took place.
    quiet.ProcessNotice(R"({"cmd":"LIVE_OPEN_PLATFORM_DM","data":{"msg":{}}})");
    EXPECT_EQ(log.messages().size(), 0u);
}

TEST_F(LiveClientTest, PacketVersionsAndOperations) {
    WebSocketLiveClient client({"ws://127.0.0.1:1/sub"}, "");
    Recorder rec;
    rec.Watch(client);

    // The length is passed because the text starts with zero bytes, where a plain literal would
    // end. The body is read as a big-endian number: 0x000004D2 is 4 * 256 + 210 = 1234.
    client.ProcessPacket(Frame(1, Operation::HeartBeatResponse, std::string("\x00\x00\x04\xD2", 4)));
    // The largest positive 32-bit value must come through unchanged, and version 0 must be read
    // like version 1.
    client.ProcessPacket(Frame(0, Operation::HeartBeatResponse, std::string("\x7F\xFF\xFF\xFF", 4)));
    client.ProcessPacket(Frame(1, Operation::AuthorityResponse, R"({"code":0})"));
    client.ProcessPacket(Frame(0, Operation::ServerNotify, R"({"cmd":"X","data":{}})"));
    // Notices in versions 2 and 3 are dropped without an exception, unlike versions 4, -1 and 100
    // below, so raw stays at the one notice sent before them.
    client.ProcessPacket(Frame(2, Operation::ServerNotify, "compressed"));
    client.ProcessPacket(Frame(3, Operation::ServerNotify, "compressed"));
    client.ProcessPacket(Frame(0, Operation(99), "ignored"));
    client.ProcessPacket(Frame(1, Operation::HeartBeat, ""));
    EXPECT_EQ(rec.popularity, (std::vector<int>{1234, 0x7FFFFFFF}));
    EXPECT_EQ(rec.opened, 1);
    EXPECT_EQ(rec.raw.size(), 1u);

    // The catch is written out because the message is compared too. An exception of another type
    // would escape it and fail the test, so the version has to be rejected before the body is
    // looked at.
    for (std::int16_t version : {4, -1, 100}) {
        try {
            client.ProcessPacket(Frame(version, Operation::ServerNotify, "{}"));
            FAIL() << "version " << version << " was accepted";
        } catch (const NotSupportedException& e) {
            EXPECT_STREQ(e.what(), "Unsupported live protocol version.");
        }
    }
    // The popularity takes four bytes; a body of two must throw and not be read past its end.
    EXPECT_THROW(client.ProcessPacket(Frame(1, Operation::HeartBeatResponse, "ab")), std::out_of_range);
    // Ten bytes are too few for the 16-byte header.
    EXPECT_THROW(client.ProcessPacket(Bytes(10, 0)), std::out_of_range);
}
