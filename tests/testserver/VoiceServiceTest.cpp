// The server's voice clips: the upload endpoint and the file service over loopback (the form, the
// caps, the names it keeps clips under, what it refuses to serve), the dealer's check of who
// uploads (the MD5 of the login key it gave, at the table), the voice message that follows, and
// the bots' own voice messages.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "DealtDesk.h"
#include "VoiceHttp.h"
#include "eng/HttpClient.h"
#include "framework/Md5.h"
#include "support/TestRuntime.h"

namespace rarov::testserver {
namespace {

namespace GC = GameConstants;
using nlohmann::json;

// Tests voice clips in two halves that do not meet in one test: a VoiceHttp answering real
// requests on loopback, and a dealer called directly without HTTP. In the first half the fixture's
// hooks take the dealer's place, recording each upload and stored address and answering with the
// code in refuse, so a test sets refuse before it uploads. Server and client share the test's
// thread, and a request moves on only while wait polls both. The second half takes a key from the
// login reply, checks its MD5 before and after the player sits, then reads the table's pushes.
constexpr std::int64_t kPlayer = 20110042;

// The service on loopback, answering HTTP requests made with the engine's client.
class VoiceHttpTest : public ::testing::Test {
protected:
    void SetUp() override {
        VoiceHttp::Options o;
        o.folder = dir.str() + "clips";
        // Reads refuse at the time of the call, so one running server can accept one upload and
        // refuse the next; 0 accepts.
        o.check = [this](const VoiceHttp::Upload& up) {
            checked.push_back(up);
            return refuse;
        };
        o.stored = [this](const VoiceHttp::Upload&, const std::string& url) { stored.push_back(url); };
        server = std::make_unique<VoiceHttp>(o);
        ASSERT_TRUE(server->listen());
    }
    // Runs the request to its answer (at most 10 s of real time).
    eng::HttpResponse wait(const std::function<eng::RequestId(eng::HttpClient::Callback)>& start) {
        // Empty until the callback runs, which tells a missing answer from one that arrived with
        // an error.
        std::optional<eng::HttpResponse> got;
        start([&](const eng::HttpResponse& r) { got = r; });
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!got && std::chrono::steady_clock::now() < end) {
            server->poll();
            http.poll();
        }
        // EXPECT, because a fatal assertion cannot be used in a function that returns a value;
        // after a timeout the caller gets a default response and the test is already marked
        // failed.
        EXPECT_TRUE(got) << "no answer";
        return got.value_or(eng::HttpResponse{});
    }
    eng::HttpResponse upload(std::vector<eng::FormField> fields) {
        // Moving the fields out of the capture is fine because wait calls this lambda exactly
        // once.
        return wait(
            [&](auto cb) { return http.postForm(server->origin() + "/upload/chat_voice", std::move(fields), {}, cb); });
    }
    eng::HttpResponse get(const std::string& url) {
        return wait([&](auto cb) { return http.get(url, {}, cb); });
    }
    // The duration is text so that malformed lengths can be sent too. The key need not be a real
    // digest, since the fixture's check hook only records it.
    std::vector<eng::FormField> form(const std::string& clipPath, const std::string& duration = "3") {
        return {eng::FormField::text("ext", "amr"),
                eng::FormField::text("duration", duration),
                eng::FormField::text("fileName", "../../x.amr"),
                eng::FormField::text("uin", std::to_string(kPlayer)),
                eng::FormField::text("key", "md5-of-key"),
                eng::FormField::file("file", clipPath, "voice.amr")};
    }
    std::string clipFile(const std::string& bytes) {
        // Each call overwrites the same file, so a test has one clip at a time. Binary mode keeps
        // the line ends in the bytes as given.
        const std::string path = dir.str() + "up.amr";
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // Declared first and so destroyed last: the folder outlives the server and the client that use
    // it.
    test::TempDir dir;
    eng::HttpClient http;
    std::unique_ptr<VoiceHttp> server;
    std::vector<VoiceHttp::Upload> checked;
    std::vector<std::string> stored;
    int refuse = 0;
};

TEST_F(VoiceHttpTest, AnUploadIsKeptUnderTheServersNameAndServedBack) {
    // The clip holds a line break followed by two dashes, the way a boundary line starts, so a
    // parser that cut there without comparing the whole boundary would lose bytes.
    const std::string bytes = "RIFF....WAVE clip bytes \r\n--not-a-boundary\r\n";
    const auto r = upload(form(clipFile(bytes)));
    ASSERT_TRUE(r.ok) << r.message;
    const json answer = json::parse(r.body);
    EXPECT_EQ(answer["ret"], 0);
    ASSERT_EQ(checked.size(), 1u);
    EXPECT_EQ(checked[0].uin, kPlayer);
    EXPECT_EQ(checked[0].key, "md5-of-key");
    EXPECT_EQ(checked[0].duration, 3);
    EXPECT_EQ(checked[0].bytes, bytes);
    ASSERT_EQ(stored.size(), 1u);
    const std::string url = answer["url"];
    EXPECT_EQ(stored[0], url);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(url.rfind(server->origin() + "/voice/clip-" + std::to_string(kPlayer) + "-", 0), 0u) << url;
    EXPECT_TRUE(url.ends_with(".amr?voice_time=3")) << url;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "x.amr")) << "the client's file name reaches no path";

    // The address is fetched with its voice_time query still on it, so the query must not become
    // part of the file name.
    const auto served = get(url);
    ASSERT_TRUE(served.ok) << served.message;
    EXPECT_EQ(served.body, bytes);
}

TEST_F(VoiceHttpTest, UploadsWithoutTheirFieldsOrRefusedByTheTableAreAnsweredWithACode) {
    const std::string clip = clipFile("clip");
    // Here refuse is what the hook would answer and ret is what the client must get. The
    // BAD_UPLOAD rows have refuse at 0, so their code must come from the service itself.
    struct Case {
        const char* name;
        std::vector<eng::FormField> fields;
        int refuse;
        int ret;
    } cases[] = {
        {"no length", form(clip, ""), 0, VoiceHttp::BAD_UPLOAD},
        {"a length past a minute", form(clip, "61"), 0, VoiceHttp::BAD_UPLOAD},
        {"a fraction", form(clip, "2.5"), 0, VoiceHttp::BAD_UPLOAD},
        {"no clip",
         {eng::FormField::text("uin", "1"), eng::FormField::text("duration", "2")},
         0,
         VoiceHttp::BAD_UPLOAD},
        {"a wrong credential", form(clip), VoiceHttp::BAD_CREDENTIAL, VoiceHttp::BAD_CREDENTIAL},
    };
    for (auto& c : cases) {
        refuse = c.refuse;
        const auto r = upload(std::move(c.fields));
        // A refusal is still a successful HTTP exchange; only ret in the body tells it apart.
        ASSERT_TRUE(r.ok) << c.name << ": " << r.message;
        EXPECT_EQ(json::parse(r.body)["ret"], c.ret) << c.name;
    }
    EXPECT_TRUE(stored.empty());
    EXPECT_EQ(server->uploads(), 0u);
}

TEST_F(VoiceHttpTest, OnlyItsOwnClipsAreServed) {
    ASSERT_TRUE(server->put("bot-voice.amr", "tone"));
    // This file really exists, one level above the clips folder, so a 404 for the climbing paths
    // means refusal and not merely a missing file.
    std::ofstream(dir.path() / "secret.amr") << "not a clip";
    EXPECT_TRUE(get(server->origin() + "/voice/bot-voice.amr?voice_time=3").ok);
    for (const std::string path : {"/voice/../secret.amr", "/voice/%2e%2e%2fsecret.amr", "/voice/none.amr",
                                   "/voice/bot-voice.wav", "/voice/", "/"}) {
        const auto r = get(server->origin() + path);
        EXPECT_FALSE(r.ok) << path;
        EXPECT_EQ(r.status, 404) << path;
    }
    EXPECT_FALSE(server->put("../escape.amr", "x"));
    EXPECT_FALSE(server->put("a/b.amr", "x"));
}

TEST(VoiceHttpForm, PartsByNameOrNothingForWhatIsNotAForm) {
    const std::string body =
        "--XyZ\r\nContent-Disposition: form-data; name=\"uin\"\r\n\r\n42\r\n"
        "--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"v.amr\"\r\nContent-Type: audio/amr\r\n\r\n"
        "a\r\nb\r\n--XyZ--\r\n";
    const auto parts = VoiceHttp::parseForm("multipart/form-data; boundary=XyZ", body);
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->at("uin"), "42");
    EXPECT_EQ(parts->at("file"), "a\r\nb");
    EXPECT_FALSE(VoiceHttp::parseForm("application/json", body));
    EXPECT_FALSE(VoiceHttp::parseForm("multipart/form-data; boundary=Other", body));
    // The closing line with the breaks around it is 11 bytes, so cutting 12 also takes the b: the
    // body ends inside the last part, with no boundary after it.
    EXPECT_FALSE(VoiceHttp::parseForm("multipart/form-data; boundary=XyZ", body.substr(0, body.size() - 12)));
}

// The dealer's side: who may upload, and what the table hears.
class DealerVoiceTest : public DealtDesk {};

TEST_F(DealerVoiceTest, OnlyTheMd5OfTheLoginKeyOfAPlayerAtTheTableIsTaken) {
    DealerOptions o;
    o.seats = 4;
    o.bots = 1;
    o.playerUin = kPlayer;
    deal(o);
    playing = false;
    const json login = dealer->loginReply(kPlayer);
    const std::string key = login.value("key", "");
    ASSERT_FALSE(key.empty()) << "the login reply gives a key";
    addClient(kPlayer + 1);
    EXPECT_NE(key, dealer->loginReply(kPlayer + 1).value("key", "")) << "one key a client";
    // The digest is right but the player has not sat down; after INPUT succeeds below, the same
    // call gives 0.
    EXPECT_EQ(dealer->voiceUploadCheck(kPlayer, md5Hex(key)), VoiceHttp::NOT_AT_TABLE);
    ASSERT_EQ(send(CMD::INPUT).ret, 0);
    EXPECT_EQ(dealer->voiceUploadCheck(kPlayer, md5Hex(key)), 0);
    EXPECT_EQ(dealer->voiceUploadCheck(kPlayer, key), VoiceHttp::BAD_CREDENTIAL) << "the key itself is not it";
    EXPECT_EQ(dealer->voiceUploadCheck(kPlayer, ""), VoiceHttp::BAD_CREDENTIAL);
    // A digest good for one player is refused under another uin.
    EXPECT_EQ(dealer->voiceUploadCheck(777, md5Hex(key)), VoiceHttp::BAD_CREDENTIAL);

    // Drops the pushes from the deal and the sitting, so that exactly one chat notice can be
    // expected.
    pushes.clear();
    dealer->voiceMessage(kPlayer, "http://127.0.0.1:8800/voice/clip-1.amr?voice_time=3");
    drain();
    std::vector<json> said;
    for (const auto& p : pushes)
        if (p.cmd == CMD::CHAT_NOTICE_EVT) said.push_back(p.message);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0]["op_uin"], kPlayer);
    EXPECT_EQ(said[0]["content_type"], GC::CHAT_CONTENT_TYPE::NORMAL_VOICE);
    EXPECT_EQ(said[0]["content"], "http://127.0.0.1:8800/voice/clip-1.amr?voice_time=3");
}

TEST_F(DealerVoiceTest, BotsSendTheirClipNowAndThen) {
    DealerOptions o;
    // Three bots and the player fill the four seats, so a voice whose sender is not the player
    // comes from a bot.
    o.seats = 4;
    o.bots = 3;
    o.playerUin = kPlayer;
    o.botVoice = 1;
    o.botVoiceUrl = "http://127.0.0.1:8800/voice/bot-voice.amr?voice_time=3";
    deal(o);
    enterAndSit(2000);
    playHands(1, now + 600);
    int voices = 0;
    for (const auto& p : pushes)
        if (p.cmd == CMD::CHAT_NOTICE_EVT &&
            p.message.value("content_type", -1) == GC::CHAT_CONTENT_TYPE::NORMAL_VOICE) {
            ++voices;
            EXPECT_EQ(p.message["content"], o.botVoiceUrl);
            EXPECT_NE(p.message["op_uin"], kPlayer);
        }
    // Without this the loop would pass even if no bot had sent a voice.
    EXPECT_GT(voices, 0);
}

}  // namespace
}  // namespace rarov::testserver
