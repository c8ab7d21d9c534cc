/*
 * Fills plain records from the JSON objects of live notices. Every Decode overload holds a table
 * pairing JSON keys with reader functions and hands it to ReadFields, which goes through the
 * object's members and calls the reader whose key matches. Keys with no table entry are skipped,
 * and fields whose key is absent are left untouched, so the defaults only hold if the caller
 * passes a freshly built record. Nested records go back through Decode, picked by the member's
 * type.
 */
#include "live/LiveNotices.h"

#include <cstring>

namespace Cantrel::Runtime {

namespace {

// One member of a record: its JSON key and how the value token is read into the record.
template <class R>
struct Field {
    std::string_view key;
    // A plain function pointer, so the reader lambdas must capture nothing; the document, the
    // value's token index and the record all arrive as arguments.
    void (*read)(const NoticeJson&, std::uint32_t, R&);
};

// Key and member are given separately because they often differ, as with "uname" and userName.
#define LIVE_INT(R, key, member) \
    Field<R> { key, [](const NoticeJson& j, std::uint32_t t, R& r) { r.member = j.Int64(t); } }
#define LIVE_STR(R, key, member) \
    Field<R> { key, [](const NoticeJson& j, std::uint32_t t, R& r) { r.member = j.String(t); } }
#define LIVE_BOOL(R, key, member) \
    Field<R> { key, [](const NoticeJson& j, std::uint32_t t, R& r) { r.member = j.Bool(t); } }
// The member's type selects the nested overload: anchorInfo in SendGift leads to the AnchorInfo
// decoder. That overload has to be declared before the table using it, which the header takes care
// of.
#define LIVE_REC(R, key, member) \
    Field<R> { key, [](const NoticeJson& j, std::uint32_t t, R& r) { Decode(j, t, r.member); } }

// N is deduced from the table, so adding an entry needs no count to be updated. If a reader
// throws, `out` keeps whatever was read before it.
template <class R, std::size_t N>
void ReadFields(const NoticeJson& j, std::uint32_t object, R& out, const Field<R> (&fields)[N]) {
    j.RequireObject(object);
    j.ForEachMember(object, [&](std::string_view key, std::uint32_t value) {
        // Tested ahead of the table, so no reader is handed a null token and the field keeps the
        // value it had.
        if (j[value].type == NoticeJson::Type::Null) return;  // null reads as missing
        for (const auto& f : fields) {
            // The length test comes first: it rejects "uid" against "uname" (3 and 5) at once, and
            // it keeps key[0] from being read on an empty key, as no table key is empty. "uname"
            // and "uface" agree in length and first letter, so the full comparison decides.
            if (f.key.size() == key.size() && f.key[0] == key[0] && f.key == key) {
                f.read(j, value, out);
                return;
            }
        }
    });
}

}  // namespace

void Decode(const NoticeJson& j, std::uint32_t t, AnchorInfo& out) {
    // Built on the first call and shared by later ones; it holds nothing that belongs to a single
    // notice.
    static const Field<AnchorInfo> fields[] = {
        LIVE_INT(AnchorInfo, "uid", uid), LIVE_STR(AnchorInfo, "uname", userName), LIVE_STR(AnchorInfo, "uface", userFace)};
    ReadFields(j, t, out, fields);
}

void Decode(const NoticeJson& j, std::uint32_t t, UserInfo& out) {
    static const Field<UserInfo> fields[] = {
        LIVE_INT(UserInfo, "uid", uid), LIVE_STR(UserInfo, "uname", userName), LIVE_STR(UserInfo, "uface", userFace)};
    ReadFields(j, t, out, fields);
}

void Decode(const NoticeJson& j, std::uint32_t t, Dm& out) {
    static const Field<Dm> fields[] = {
        LIVE_INT(Dm, "uid", uid),
        LIVE_STR(Dm, "uname", userName),
        LIVE_STR(Dm, "uface", userFace),
        LIVE_INT(Dm, "timestamp", timestamp),
        LIVE_STR(Dm, "msg", msg),
        LIVE_INT(Dm, "fans_medal_level", fansMedalLevel),
        LIVE_STR(Dm, "fans_medal_name", fansMedalName),
        LIVE_BOOL(Dm, "fans_medal_wearing_status", fansMedalWearingStatus),
        LIVE_INT(Dm, "guard_level", guardLevel),
        LIVE_INT(Dm, "room_id", roomId),
    };
    ReadFields(j, t, out, fields);
}

void Decode(const NoticeJson& j, std::uint32_t t, SendGift& out) {
    static const Field<SendGift> fields[] = {
        LIVE_INT(SendGift, "room_id", roomId),
        LIVE_INT(SendGift, "uid", uid),
        LIVE_STR(SendGift, "uname", userName),
        LIVE_STR(SendGift, "uface", userFace),
        LIVE_INT(SendGift, "gift_id", giftId),
        LIVE_STR(SendGift, "gift_name", giftName),
        LIVE_INT(SendGift, "gift_num", giftNum),
        LIVE_INT(SendGift, "price", price),
        LIVE_BOOL(SendGift, "paid", paid),
        LIVE_INT(SendGift, "fans_medal_level", fansMedalLevel),
        LIVE_STR(SendGift, "fans_medal_name", fansMedalName),
        LIVE_BOOL(SendGift, "fans_medal_wearing_status", fansMedalWearingStatus),
        LIVE_INT(SendGift, "guard_level", guardLevel),
        LIVE_INT(SendGift, "timestamp", timestamp),
        LIVE_REC(SendGift, "anchor_info", anchorInfo),
    };
    ReadFields(j, t, out, fields);
}

void Decode(const NoticeJson& j, std::uint32_t t, Guard& out) {
    // The buyer's name and id sit in the nested "user_info" object here, not beside the other keys
    // as in Dm.
    static const Field<Guard> fields[] = {
        LIVE_INT(Guard, "guard_level", guardLevel),
        LIVE_INT(Guard, "guard_num", guardNum),
        LIVE_STR(Guard, "guard_unit", guardUnit),
        LIVE_INT(Guard, "fans_medal_level", fansMedalLevel),
        LIVE_STR(Guard, "fans_medal_name", fansMedalName),
        LIVE_BOOL(Guard, "fans_medal_wearing_status", fansMedalWearingStatus),
        LIVE_REC(Guard, "user_info", userInfo),
        LIVE_INT(Guard, "room_id", roomID),
    };
    ReadFields(j, t, out, fields);
}

void Decode(const NoticeJson& j, std::uint32_t t, SuperChat& out) {
    static const Field<SuperChat> fields[] = {
        LIVE_INT(SuperChat, "room_id", roomId),
        LIVE_INT(SuperChat, "uid", uid),
        LIVE_STR(SuperChat, "uname", userName),
        LIVE_STR(SuperChat, "uface", userFace),
        LIVE_INT(SuperChat, "message_id", messageId),
        LIVE_STR(SuperChat, "message", message),
        LIVE_INT(SuperChat, "rmb", rmb),
        LIVE_INT(SuperChat, "timestamp", timeStamp),
        LIVE_INT(SuperChat, "start_time", startTime),
        LIVE_INT(SuperChat, "end_time", endTime),
        LIVE_INT(SuperChat, "guard_level", guardLevel),
        LIVE_INT(SuperChat, "fans_medal_level", fansMedalLevel),
        LIVE_STR(SuperChat, "fans_medal_name", fansMedalName),
        LIVE_BOOL(SuperChat, "fans_medal_wearing_status", fansMedalWearingStatus),
    };
    ReadFields(j, t, out, fields);
}

void Decode(const NoticeJson& j, std::uint32_t t, SuperChatDel& out) {
    // "message_ids" is written out by hand because the macros cover single values and records, not
    // integer arrays.
    static const Field<SuperChatDel> fields[] = {
        LIVE_INT(SuperChatDel, "room_id", roomId),
        Field<SuperChatDel>{"message_ids",
                            [](const NoticeJson& js, std::uint32_t v, SuperChatDel& r) { r.messageIds = js.Int64Array(v); }},
    };
    ReadFields(j, t, out, fields);
}

void Decode(const NoticeJson& j, std::uint32_t t, Like& out) {
    // Members here mostly carry the JSON key's own name; "like_count" is the exception and lands
    // in unamelike_count.
    static const Field<Like> fields[] = {
        LIVE_STR(Like, "uname", uname),
        LIVE_INT(Like, "uid", uid),
        LIVE_STR(Like, "open_id", open_id),
        LIVE_STR(Like, "uface", uface),
        LIVE_INT(Like, "timestamp", timestamp),
        LIVE_INT(Like, "room_id", room_id),
        LIVE_STR(Like, "like_text", like_text),
        LIVE_INT(Like, "like_count", unamelike_count),
        LIVE_BOOL(Like, "fans_medal_wearing_status", fans_medal_wearing_status),
        LIVE_STR(Like, "fans_medal_name", fans_medal_name),
        LIVE_INT(Like, "fans_medal_level", fans_medal_level),
    };
    ReadFields(j, t, out, fields);
}

}  // namespace Cantrel::Runtime
