/*
 * Drives the game client against a test server in the same process, both polled by hand while the
 * director moves the time on. The order is setUp, serve, load, start, then steps; enterTable
 * covers everything from serving to a built table. Each step passes network messages until both
 * ends are quiet, runs one frame, passes messages again and then records new notices. The runtime,
 * the server and the director are shared state that most helpers read, so few of them work before
 * load.
 */
#include "support/ModuleHarness.h"

#include "RarovApi/ErrorTrap.h"
#include "RarovApi/RarovMain.h"
#include "acts/ActsTouch.h"
#include "cache/Cache.h"
#include "common/ET.h"
#include "common/SK.h"
#include "eng/KeyValueStore.h"
#include "eng/Label.h"
#include "modules/game/normalgame/TurnControls.h"
#include "modules/game/normalgame/components/UserSeatBtn.h"
#include "modules/game/normalgame/components/button/GameMyBtn.h"
#include "modules/global/GlobalController.h"
#include "modules/global/components/Toast.h"
#include "modules/update/HotUpdateController.h"
#include "net/TcpClient.h"
#include "res/GameTxt.h"
#include "runtime/ProcessState.h"

namespace rarov::test {

// Gathers the notice nodes now on screen from the toast and from the update screen, then records
// the text of those not met before. The checks let it run without a runtime or with modules not
// yet created.
void NoticeWatch::look() {
    std::vector<std::shared_ptr<eng::Node>> pictures;
    Runtime* rt = Runtime::peek();
    if (rt && rt->moduleManager && rt->moduleManager->global)
        if (auto view = rt->moduleManager->global->getGlobalView())
            if (auto node = Toast::getToastNode(view->toastState()))
                for (const auto& c : node->getChildren()) pictures.push_back(c);
    if (rt && rt->moduleManager && rt->moduleManager->hotUpdateController)
        if (auto screen = rt->moduleManager->hotUpdateController->getHotUpdateView())
            for (const auto& n : screen->getNotices()) pictures.push_back(n);
    // A picture that is gone cannot show again: only those still alive are kept, and weakly,
    // so a long run does not hold every notice it saw.
    std::erase_if(_known, [](const std::weak_ptr<eng::Node>& k) { return k.expired(); });
    // Notices are told apart by node and not by text, so the same words shown in two nodes are
    // recorded twice, while one node that stays for many steps is recorded once.
    for (const auto& p : pictures) {
        bool known = false;
        for (const auto& k : _known) known = known || k.lock() == p;
        if (known) continue;
        _known.push_back(p);
        // The text is taken at first sight; a later change in the same node is not recorded.
        seen.push_back(textOf(*p));
    }
}

std::size_t NoticeWatch::count(const std::string& text) const {
    std::size_t n = 0;
    for (const auto& s : seen) n += s == text ? 1 : 0;
    return n;
}

// Searches depth first for the first text that is not empty. A label answers with its own string
// and its children are not searched; if that string is empty, the caller goes on to the next
// sibling.
std::string NoticeWatch::textOf(const eng::Node& n) {
    if (auto* l = dynamic_cast<const eng::Label*>(&n)) return l->getString();
    for (const auto& c : n.getChildren()) {
        std::string t = textOf(*c);
        if (!t.empty()) return t;
    }
    return "";
}

nlohmann::json usersJson(const std::vector<Seated>& players) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& p : players)
        list.push_back(
            {{"uin", p.uin}, {"seatid", p.seat}, {"nick", p.nick}, {"chips", p.chips}, {"status", p.status}});
    return list;
}

nlohmann::json deskJson(std::int64_t opUin, const std::vector<Seated>& players, int seats,
                        const nlohmann::json& extra) {
    nlohmann::json m = {
        {"roomid", 7},
        {"deskid", 4521},
        {"op_uin", opUin},
        {"status", 0},
        {"total_chips", 0},
        {"seat_limit", seats},
        {"invite_code", "004521"},
        {"round_id", 88},
        {"previous_bet", 0},
        {"key_type", 0},
        {"is_started", 1},
        {"dealer_seatid", 0},
        {"next_uin", -1},
        {"cm_data", {{"name", "Friday Game"}, {"last_time", 7200}, {"remain_time", 3600}}},
        {"conf", {{"normal_room_conf", {{"small_blind", 50}, {"big_blind", 100}, {"buyin_list", {1000, 2000}}}}}},
        {"users", usersJson(players)},
        {"fingerprint", "auto"}};
    // Extra keys replace whole top-level values and are not merged into them: an extra "conf" with
    // only a buy-in list drops the default blinds.
    for (const auto& [k, v] : extra.items()) m[k] = v;
    return m;
}

nlohmann::json loginReply(const nlohmann::json& extra) {
    nlohmann::json m = {{"uin", kRigUin}, {"nick", "rig"}, {"gold", 50000}};
    for (const auto& [k, v] : extra.items()) m[k] = v;
    // Wrapped in "message", so the result can stand directly as a command's reply in a scenario,
    // unlike deskJson, which returns the bare message.
    return {{"message", m}};
}

nlohmann::json deskMessage() {
    return {{"roomid", 7},
            {"deskid", 4521},
            {"status", 0},
            {"users", {{{"uin", kRigUin}, {"seatid", 0}, {"status", 1010}, {"chips", 2000}}}}};
}

nlohmann::json scenario(nlohmann::json commands) {
    // Command 101 gets an empty entry unless the test brings its own, which is then kept.
    if (!commands.contains("101")) commands["101"] = nlohmann::json::object();
    return {{"name", "rig"}, {"commands", commands}};
}

// The director is stored here and step uses it, so this has to run before any step.
void ModuleHarness::setUp() {
    resetEngine(dir);
    director = eng::Director::getInstance();
}

// The runtime goes first, while the server and the director still exist; the process-wide state is
// cleared after it. The check on director allows a call without setUp.
void ModuleHarness::tearDown() {
    rt.reset();
    server.reset();
    ErrorTrap::uninstall();
    ProcessState::reset();
    if (director) director->reset();
}

nlohmann::json ModuleHarness::hostSettings(const nlohmann::json& changes) const {
    nlohmann::json s = {{"gameType", 50},        {"openId", "20110042"}, {"accessToken", "token-of-the-rig"},
                        {"language", "en"},      {"inputMethod", 2},     {"inviteCode", "004521"},
                        {"reObtainIP", "never"}, {"judgeInBack", true},  {"accountChange", false}};
    // The port is known only once a server exists, so serve has to come before load. Without a
    // server no address is set here.
    if (server) s["ip"] = nlohmann::json::array({{{"ip", "127.0.0.1"}, {"port", server->port()}}});
    // Applied last, so a test can replace any default, the server address included.
    for (const auto& [k, v] : changes.items()) s[k] = v;
    return s;
}

testserver::TestServer::Options ModuleHarness::serverOptions() const {
    testserver::TestServer::Options o;
    // load hands the same key to the client, so each side can check what the other signs.
    o.signKey = kModuleSignKey;
    o.schemaPath = std::string(RAROV_TEST_RES_DIR) + "/rarov_net.proto";
    // The server reads the director's process time and not the wall clock, so its delays run on
    // the game's time.
    o.clock = [] { return eng::Director::getInstance()->getProcessTime(); };
    return o;
}

eng::ErrorOr<void> ModuleHarness::serve(const nlohmann::json& scenario, std::optional<testserver::DealerOptions> deal) {
    testserver::TestServer::Options o = serverOptions();
    o.deal = std::move(deal);
    return serveWith(std::move(o), scenario);
}

eng::ErrorOr<void> ModuleHarness::serveWith(testserver::TestServer::Options options, const nlohmann::json& scenario) {
    server = std::make_unique<testserver::TestServer>(std::move(options));
    auto parsed = testserver::Scenario::fromJson(scenario);
    if (parsed) server->setScenario(*parsed);
    // The server listens even when the scenario did not parse; if both fail, the parse error is
    // the one returned.
    auto listening = server->listen();
    if (!parsed) return parsed.error();
    if (!listening) return listening.error();
    return {};
}

void ModuleHarness::load(const nlohmann::json& settingChanges) {
    platform = std::make_shared<RigPlatform>(hostSettings(settingChanges));
    // The platform is shared with the harness, which later reads the recorded host notices from
    // it.
    host = {platform, std::make_shared<DesktopNative>(nlohmann::json{{"signKey", kModuleSignKey}})};
    rt = RarovMain::load(host.services());
    rt->zt.log.setSink([](const std::string&) {});
}

void ModuleHarness::start() {
    // The flag needs the store that load creates, and is set before start so that the starting
    // game can find it.
    if (guideSeen) rt->keyValueStore->setBoolForKey(SK::IS_GUIDED, true);
    RarovMain::start(*rt);
}

void ModuleHarness::loadAndStart(const nlohmann::json& settingChanges) {
    load(settingChanges);
    start();
}

// With timing on, the mark is set just before the poll and the event callback moves it on after
// each event. The first push is thus measured from the start of the poll, and a later one from the
// event before it.
std::size_t ModuleHarness::pollClient() {
    if (!_timing) return processTcpClient()->poll();
    _polling = true;
    _mark = WallClock::now();
    const std::size_t n = processTcpClient()->poll();
    _polling = false;
    return n;
}

std::size_t ModuleHarness::pollServer() {
    if (!server) return 0;
    if (!_timing) return server->poll();
    const auto t0 = WallClock::now();
    const std::size_t n = server->poll();
    _times.serverSeconds += std::chrono::duration<double>(WallClock::now() - t0).count();
    return n;
}

// A reply the server sends in one round is read by the client in the next, so rounds go on until
// neither end handled anything. The limit of 1000 keeps two ends that go on answering each other
// from hanging the test.
void ModuleHarness::settle() {
    for (int i = 0; i < 1000; ++i) {
        std::size_t n = pollClient();
        n += pollServer();
        if (n == 0) return;
    }
}

void ModuleHarness::step(float dt) {
    // Messages that have arrived are handled before the frame, so the frame sees their effect. The
    // second settle carries what the frame sent to the server and brings back answers that are
    // already due.
    settle();
    director->step(dt);
    settle();
    notices.look();
}

void ModuleHarness::runFor(double seconds) {
    // The small tolerance below absorbs rounding: ten steps of 0.1 add up to 0.9999999999999999,
    // and without it a run of one second would take an eleventh step.
    const double end = now() + seconds;
    while (now() < end - 1e-9) step();
}

bool ModuleHarness::runUntil(const std::function<bool()>& done, double maxSeconds) {
    // Game time is limited by maxSeconds and real time by 30 seconds, so slow steps cannot stall
    // the suite. The condition is tested before the limits: one already met takes no step, and one
    // met by the last step still counts.
    const auto wallEnd = WallClock::now() + std::chrono::seconds(30);
    const double end = now() + maxSeconds;
    while (!done()) {
        if (now() > end || WallClock::now() > wallEnd) return false;
        step();
    }
    return true;
}

std::shared_ptr<GlobalView> ModuleHarness::globalView() {
    return rt->moduleManager->global ? rt->moduleManager->global->getGlobalView() : nullptr;
}

std::size_t ModuleHarness::hostNotices(const std::string& name) const {
    std::size_t n = 0;
    for (const auto& notice : platform->notices()) n += notice.name == name ? 1 : 0;
    return n;
}

std::vector<int> ModuleHarness::errorNotices() const {
    std::vector<int> types;
    // Types keep the order of the notices; a notice without a type gives 0.
    for (const auto& notice : platform->notices())
        if (notice.name == "notifyVokError") types.push_back(notice.args.value("type", 0));
    return types;
}

// A missing key comes back with a question mark in front, so a failed comparison shows which text
// was absent.
std::string ModuleHarness::text(const std::string& key) const { return rt->gameTxt->get(key).value_or("?" + key); }

std::shared_ptr<GameController> ModuleHarness::controller() const {
    if (!rt || !rt->moduleManager) return nullptr;
    // Null also when the current game module is of another type.
    return std::dynamic_pointer_cast<GameController>(rt->moduleManager->game);
}

std::shared_ptr<GameView> ModuleHarness::view() const {
    auto c = controller();
    return c ? c->view() : nullptr;
}

bool ModuleHarness::tableBuilt(double seconds) {
    // A view comes only from an existing controller, so the right side can use the controller
    // without a check of its own.
    return runUntil([&] { return view() && controller()->desk_init_success; }, seconds);
}

std::shared_ptr<UserSeatBtn> ModuleHarness::freeSeat() const {
    auto v = view();
    if (!v) return nullptr;
    for (const auto& b : v->seatButtons())
        if (b->isVisible()) return b;
    return nullptr;
}

// For use once the table is built, as nothing is checked on the way; myTurn makes those checks
// itself.
GameMyBtn& ModuleHarness::panel() const { return *view()->turnControls().actionPanel(); }

bool ModuleHarness::myTurn() const {
    auto v = view();
    auto* p = v ? v->turnControls().actionPanel() : nullptr;
    return p && v->isMyselfOperator() && p->isVisible();
}

void ModuleHarness::buyInAtOnce(std::int64_t chips) {
    // The handler lives in the bus it dispatches on.
    auto& bus = rt->zt.event;
    // The handler runs after this method has returned, so chips is captured by value. It answers
    // the dialog's opening with the buy-in request, from within the same dispatch.
    bus.on<ET::OPEN_VIEW_DIALOG>([&bus, chips](const DialogOpenParams& p) {
        if (p.name != "supply") return;
        // The pointer form of any_cast gives null for data of another type and does not throw; the
        // request then keeps its default seat.
        const auto* data = std::any_cast<SeatDialogData>(&p.data);
        ExchangeChipsReqArgs buy;
        buy.immediately = 1;
        buy.action = 1;
        buy.exchange_chips = chips;
        if (data) buy.seat_id = data->seatId;
        bus.dispatch<ET::NET_EXCAHNGE_CHIPS_REQ>(buy);
    });
}

bool ModuleHarness::tapIfShown(int id) {
    // Taps only a button that is there, visible and enabled. The result lets a caller try another
    // button.
    auto* b = panel().button(id);
    if (!b || !b->node()->isVisible() || !b->bolEnabled) return false;
    tap(*b->node());
    return true;
}

eng::ErrorOr<void> ModuleHarness::enterTable(const std::vector<Seated>& players, int seats, const nlohmann::json& extra,
                                             std::optional<nlohmann::json> queryReply,
                                             const nlohmann::json& moreCommands) {
    // One desk message serves twice: it is pushed as 8057, 0.1 seconds after the reply to 8056,
    // and it answers the 8061 query unless queryReply is given.
    const nlohmann::json enter = deskJson(kRigUin, players, seats, extra);
    nlohmann::json commands = {
        {"19", loginReply()},
        {"8056", {{"message", {{"game_type", 50}}}, {"pushes", {{{"after", 0.1}, {"cmd", 8057}, {"message", enter}}}}}},
        // The query answers a little later, so a test sees the table before it is rebuilt.
        {"8061", {{"delay", 0.3}, {"message", queryReply ? *queryReply : enter}}}};
    // A command given here replaces the whole default entry, its pushes and delay included.
    for (const auto& [cmd, replies] : moreCommands.items()) commands[cmd] = replies;
    if (auto served = serve(scenario(commands)); !served) return served;
    loadAndStart();
    if (!tableBuilt()) return eng::fail("the table was not built");
    runFor(0.2);
    return {};
}

// Needs a running server. The step delivers the message and runs a frame, so a test can check the
// outcome right after the call.
void ModuleHarness::push(int cmd, const nlohmann::json& message) {
    server->push(cmd, message);
    step();
}

void ModuleHarness::timeClient() {
    // A second callback would record each push twice.
    if (_timing) return;
    _timing = true;
    // After the link's own callback, so each mark falls when the link has handled the event.
    processTcpClient()->addEventCallback(_weak.bind([](ModuleHarness& h, const TcpEvent& ev) {
        const auto t = WallClock::now();
        if (ev.kind == TcpEvent::Recv) {
            // Outside pollClient the mark may be old, and a duration from it would include
            // unrelated work, so such pushes are only counted.
            if (h._polling) {
                h._times.pushSeconds.push_back(std::chrono::duration<double>(t - h._mark).count());
                h._times.pushCmds.push_back(ev.box ? static_cast<int>(ev.box->cmd) : 0);
            } else {
                ++h._times.pushesElsewhere;
            }
        }
        // Moved for every kind of event, so the time spent on other events is not charged to the
        // next push.
        h._mark = t;
    }));
}

}  // namespace rarov::test
