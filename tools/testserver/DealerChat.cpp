// Chat and expressions at the dealer's table: a client's line goes back to the whole table, the
// sender included (the module shows its own line only when the echo comes), an expression goes to
// the whole table; the server fills in who said or threw it, whatever the request claims. The bots
// now and then say a line or throw an expression, by a generator of their own so the hands stay
// those of the seed.
#include <algorithm>

#include "Dealer.h"
#include "DealerInternal.h"
#include "VoiceHttp.h"
#include "common/CMD.h"
#include "common/GameConstants.h"
#include "framework/Md5.h"

namespace rarov::testserver {

namespace GC = GameConstants;
using Json = nlohmann::json;
using dealer::whole;

namespace {

constexpr const char* kBotLines[] = {"nice hand",         "gl all", "hmm",    "wow",
                                     "too strong for me", "ok ok",  "lucky!", "again?"};

// Characters of a UTF-8 text (bytes that do not continue a character).
std::size_t characters(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char ch) { return (static_cast<unsigned char>(ch) & 0xC0) != 0x80; }));
}

}  // namespace

Dealer::Reply Dealer::chat(Client& c, const Json& body) {
    if (!_o.spectatorChat && !seatOf(c)) return {NO_SPECTATOR_CHAT};
    const int type = static_cast<int>(whole(body, "content_type", GC::CHAT_CONTENT_TYPE::TEXT));
    if (type < GC::CHAT_CONTENT_TYPE::EXPRESSION || type > GC::CHAT_CONTENT_TYPE::TENCENT_GVOICE) return {BAD_CHAT};
    const std::string content = body.is_object() && body.contains("content") && body["content"].is_string()
                                    ? body["content"].get<std::string>()
                                    : std::string();
    if (content.empty() || (type == GC::CHAT_CONTENT_TYPE::TEXT && characters(content) > kChatChars)) return {BAD_CHAT};
    sayAtTable(c.uin, c.nick, type, content);
    return {};
}

Dealer::Reply Dealer::expression(Client& c, const Json& body) {
    // The module offers expressions to a seated player only, thrown at another seated one.
    if (!seatOf(c)) return {_o.spectatorChat ? NOT_SEATED : NO_SPECTATOR_CHAT};
    const std::int64_t to = whole(body, "to_uin");
    if (to == 0 || !_table.seatOf(to)) return {NO_SUCH_PLAYER};
    const int id = static_cast<int>(whole(body, "expression_id"));
    if (id < 1 || id > kExpressions) return {NO_SUCH_EXPRESSION};
    throwExpression(c.uin, c.nick, to, id);
    return {};
}

void Dealer::sayAtTable(std::int64_t uin, const std::string& nick, int type, const std::string& content) {
    emit(CMD::CHAT_NOTICE_EVT, Json{{"op_uin", uin},
                                    {"content_type", type},
                                    {"content", content},
                                    {"nick", nick},
                                    {"gender", static_cast<int>(uin % 2)},
                                    {"portrait", ""}});
}

void Dealer::throwExpression(std::int64_t from, const std::string& nick, std::int64_t to, int id) {
    emit(CMD::CMD_INTERACT_PHIZ_NTF, Json{{"from_uin", from},
                                          {"nick", nick},
                                          {"to_uin", to},
                                          {"expression_id", id},
                                          {"from_openid", std::to_string(from)}});
}

std::string Dealer::loginKeyOf(ClientId uin) const { return md5Hex(_keySalt + ":" + std::to_string(uin)); }

int Dealer::voiceUploadCheck(ClientId uin, const std::string& key) const {
    const DealtClient* c = client(uin);
    if (!c || key.empty() || key != md5Hex(c->loginKey)) return VoiceHttp::BAD_CREDENTIAL;
    if (!c->atTable) return VoiceHttp::NOT_AT_TABLE;
    return 0;
}

void Dealer::voiceMessage(ClientId uin, const std::string& url) {
    const DealtClient* c = client(uin);
    if (!c || !c->atTable) return;
    sayAtTable(uin, c->nick, GC::CHAT_CONTENT_TYPE::NORMAL_VOICE, url);
}

void Dealer::botChatter(int seat) {
    if (!isBot(seat)) return;
    const auto& st = _table.seat(seat);
    // The voice's chance is drawn only when voice is on, so the chat of a seed stays as it was.
    if (_o.botVoice > 0 && !_o.botVoiceUrl.empty() && uniform01(_chatRng) < _o.botVoice)
        sayAtTable(st.uin, st.nick, GC::CHAT_CONTENT_TYPE::NORMAL_VOICE, _o.botVoiceUrl);
    if (_o.botChat <= 0) return;
    if (uniform01(_chatRng) < _o.botChat)
        sayAtTable(st.uin, st.nick, GC::CHAT_CONTENT_TYPE::TEXT, kBotLines[below(_chatRng, std::size(kBotLines))]);
    if (uniform01(_chatRng) < _o.botChat) {
        std::vector<std::int64_t> others;
        for (int s = 0; s < _table.seatCount(); ++s)
            if (s != seat && _table.seat(s).occupied()) others.push_back(_table.seat(s).uin);
        if (others.empty()) return;
        const std::int64_t to = others[below(_chatRng, others.size())];
        throwExpression(st.uin, st.nick, to, 1 + static_cast<int>(below(_chatRng, kExpressions)));
    }
}

}  // namespace rarov::testserver
