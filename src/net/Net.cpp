/*
 * Keeps a TCP link to the game server going and carries requests and pushes over it. Client events
 * enter at onClientEvent(): an open starts the speed probe, a close goes through reconnect(), an
 * error books a delayed retry, and a received box goes to onMsg(). connect() walks addressList by
 * the shared counter connectTryTimes; once the tries are used up, the host is asked for addresses
 * and onAddressAnswer() decides how to go on. Requests leave by send() and come back through
 * onReply(). Timers that must freeze with a paused link hang on held(), the others on the link
 * itself.
 */
#include "net/Net.h"

#include <cmath>

#include "common/CMD.h"
#include "common/ET.h"
#include "common/EventArgs.h"
#include "common/GameConstants.h"
#include "eng/Actions.h"
#include "eng/Director.h"
#include "eng/Scheduler.h"
#include "framework/event/GameEvent.h"
#include "framework/log/Log.h"
#include "net/TcpClient.h"
#include "res/GameTxt.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace {

eng::Scheduler* scheduler() { return eng::Director::getInstance()->getScheduler(); }

std::string addressText(const std::string& ip, int port) { return ip + ":" + std::to_string(port); }

// What a callback gets when no usable reply came: a reply with only `ret` filled in.
NetReply timeoutReply() {
    NetReply r;
    r.ret = GameConstants::NET_WORK_ERROR::TIMEOUT;
    return r;
}

}  // namespace

Net::Net(Runtime& rt, std::shared_ptr<TcpClient> client)
    : Net([&] {
          // gameScene and the two clocks stay empty here, which makes scene(), wallNow() and
          // monoNow() fall back to the director.
          Services s;
          s.client = std::move(client);
          s.serializer = std::make_unique<NetSerializer>(rt);
          s.events = &rt.zt.event;
          s.platform = rt.host.platform.get();
          s.txt = rt.gameTxt.get();
          return s;
      }()) {}

Net::Net(Services s)
    : netSerializer(std::move(s.serializer)),
      _client(std::move(s.client)),
      _events(s.events),
      _platform(s.platform),
      _txt(s.txt),
      _gameScene(std::move(s.gameScene)),
      _wallClock(std::move(s.wallClock)),
      _monotonicClock(std::move(s.monotonicClock)) {
    _client->setConnectTimeout(kConnectTimeout);
    // A new link: a pump that the last one paused (hidden, then ended) runs again.
    _client->resumeEventPump();
    listen();
    // The client's pump runs once a frame for as long as this link lives.
    scheduler()->scheduleUpdate(this, _weak.bind([](Net& n, float) { n._client->poll(); }), false, _weak.guard(),
                                _weak.bind([](Net& n, eng::FrameWait& wait) { n._client->planWait(wait); }));
}

Net::~Net() {
    // The connection outlives this link (a rebuilt runtime takes it over); what this link asked
    // for does not.
    _client->deleteAllEventCallbacks();
    _client->deleteAllReplyCallbacks();
    if (auto* d = eng::Director::peekInstance()) {
        d->getScheduler()->unscheduleUpdate(this);
        d->getScheduler()->unscheduleAllForTarget(this);
        d->getScheduler()->unscheduleAllForTarget(held());
        if (auto s = scene()) {
            for (const auto& [cmd, record] : resendCmdList) s->stopAllActionsByTag(cmd);
        }
    }
}

void Net::listen() {
    // A second registration would handle each event twice. stop() clears the flag, so the next
    // start() registers again.
    if (_listening) return;
    _listening = true;
    _client->addEventCallback(_weak.bind([](Net& n, const TcpEvent& ev) { n.onClientEvent(ev); }));
}

void Net::onClientEvent(const TcpEvent& ev) {
    switch (ev.kind) {
    case TcpEvent::Open: onConnect(); break;
    case TcpEvent::Close: onDisconnect(); break;
    case TcpEvent::Error:
    case TcpEvent::Timeout:
        logw("connection " + std::string(ev.kind == TcpEvent::Error ? "error" : "time-out") + " on " +
                 addressText(currIp.value_or(""), currPort.value_or(0)) + ": " + ev.detail,
             TAG);
        onConnectError();
        break;
    case TcpEvent::Recv:
        if (ev.box) onMsg(*ev.box);
        break;
    case TcpEvent::Send: break;
    }
}

double Net::wallNow() const { return _wallClock ? _wallClock() : eng::Director::getInstance()->getWallTime(); }

// For spans such as deadlines and the age of a connection, which a change of the system clock must
// not bend; wallNow() serves the resend stamps.
double Net::monoNow() const {
    return _monotonicClock ? _monotonicClock() : eng::Director::getInstance()->getProcessTime();
}

std::shared_ptr<eng::Node> Net::scene() const {
    if (_gameScene) return _gameScene();
    if (auto* d = eng::Director::peekInstance()) return d->getRunningScene();
    return nullptr;
}

// ---- the address cycle ------------------------------------------------------------------------

void Net::start(const std::vector<ServerAddress>& list) {
    listen();
    addressList = list;
    connectTryTimes = 0;
    // The first address counts as the known one, so onConnect() does not report it to the host
    // when it is the one that answers.
    if (!addressList.empty()) {
        oldIp = addressList.front().ip;
        oldPort = addressList.front().port;
    }
    connect();
}

// True means connected or a try under way; the outcome of a try arrives later as a client event.
// False means the list is empty or its tries are used up.
Net::ConnectResult Net::connect() {
    if (isConnected()) return {true, std::nullopt};
    if (addressList.empty()) {
        loge("no server address to connect to", TAG);
        return {};
    }
    // If tryTimesPerAddress is 3, counts 0 to 2 pick the first address and 3 to 5 the second; with
    // two addresses, a count of 6 ends the cycle.
    const std::size_t index = static_cast<std::size_t>(connectTryTimes / tryTimesPerAddress);
    if (index >= addressList.size()) {
        logw("every address has had its " + std::to_string(tryTimesPerAddress) + " tries", TAG);
        return {};
    }
    ++connectTryTimes;
    const ServerAddress& a = addressList[index];
    currIp = a.ip;
    currPort = a.port;
    logd("try " + std::to_string(connectTryTimes) + ": " + addressText(a.ip, a.port), TAG);
    _client->setAddress(a.ip, a.port);
    if (!_client->isRunning()) {
        _client->start();
    } else {
        _client->connect();
    }
    return {true, a};
}

void Net::onConnect() {
    _openedAt = monoNow();
    logd("connected to " + addressText(currIp.value_or(""), currPort.value_or(0)), TAG);
    if (_events) _events->dispatch<ET::LOGIN_NET_GOTO_LOGIN>();
    if (currIp != oldIp || currPort != oldPort) {
        if (_platform && currIp && currPort) _platform->updateVokHostAndPort(addressList, *currIp, *currPort);
        oldIp = currIp;
        oldPort = currPort;
    }
    clearTryTimesForCurrentAddress();
    clearReconnectSchedule();
    startNetSpeedTestFunc();
}

void Net::onDisconnect() {
    logi("connection closed", TAG);
    clearReconnectSchedule();
    reconnect();
}

void Net::reconnect() {
    stopNetSpeedTestFunc();
    clean();
    stopAllResend();
    if (_events) _events->dispatch<ET::GLOBAL_WAIT_EVENT>(WaitArgs{WaitMethod::Show, std::nullopt});
    // A server that accepts and closes at once would otherwise be tried again without a pause,
    // since connect() below runs straight from the close.
    const bool shortLived = _openedAt && monoNow() - *_openedAt < kShortLivedConnection;
    _openedAt.reset();
    if (shortLived) {
        logw("the connection closed right after it opened: next try in " + std::to_string(int(kRetryDelay)) + " s",
             TAG);
        onConnectError();
        return;
    }
    if (!connect()) onAllAddressFailed();
}

void Net::onConnectError() {
    // One timer serves however many errors arrive before it fires.
    if (reconnectTimerId) return;
    reconnectTimerId = scheduler()->scheduleOnce(_weak.bind([](Net& n, float) {
        // The id is cleared first, or a later error would find it set and book no retry.
        n.clearReconnectSchedule();
        if (!n.connect()) n.onAllAddressFailed();
    }),
                                                 this, static_cast<float>(kRetryDelay), false, _weak.guard());
}

void Net::clearReconnectSchedule() {
    if (!reconnectTimerId) return;
    scheduler()->unschedule(*reconnectTimerId);
    reconnectTimerId.reset();
}

void Net::clearTryTimesForCurrentAddress() {
    connectTryTimes = connectTryTimes / tryTimesPerAddress * tryTimesPerAddress;
}

void Net::onAllAddressFailed() {
    // One address request at a time; onAddressAnswer() clears the flag.
    if (isConnected() || isReqReObtainIPing) return;
    requestVokReObtainIP();
}

void Net::requestVokReObtainIP(std::optional<bool>) {
    if (!_platform) {
        loge("no host to ask for server addresses", TAG);
        return;
    }
    isReqReObtainIPing = true;
    logi("asking the host for server addresses", TAG);
    _platform->requestVokReObtainIP(_weak.bind([](Net& n, int code) {
        // Handled a moment later on the scheduler: the answer may come before any scene exists.
        scheduler()->scheduleOnce(n._weak.bind([code](Net& self, float) { self.onAddressAnswer(code); }), &n,
                                  static_cast<float>(kAddressAnswerDelay), false, n._weak.guard());
    }));
}

void Net::onAddressAnswer(int code) {
    isReqReObtainIPing = false;
    logi("the host answered the address request with " + std::to_string(code), TAG);
    // On code 0 a filled list is not connected to here: only LOGIN_NET_IP_CHANGE goes out, and
    // starting on the new addresses is left to its listeners. An empty list is treated as a
    // stopped server.
    if (code == 0) {
        std::vector<ServerAddress> list = _platform ? _platform->getVokHost() : std::vector<ServerAddress>{};
        if (list.empty()) {
            ToastArgs toast;
            toast.txt = _txt ? _txt->get("game_server_stoping").value_or("") : "";
            if (_events) {
                _events->dispatch<ET::GLOBAL_TOAST>(toast);
                _events->dispatch<ET::GAME_SERVER_STOPING_TIP>();
            }
            scheduler()->scheduleOnce(_weak.bind([](Net& n, float) {
                if (n._platform) n._platform->notifyVokError(GameConstants::NOTIFY_VOK_ERROR::SERVER_STOP);
            }),
                                      this, static_cast<float>(kServerStopNoticeDelay), false, _weak.guard());
            return;
        }
        if (_events) _events->dispatch<ET::LOGIN_NET_IP_CHANGE>();
        return;
    }
    // On any other code the old addresses go on; this succeeds if the link is up again or tries
    // are left.
    if (connect()) return;
    if (addressList.empty()) {
        // No cycle has started: the host's own list is all there is to try.
        std::vector<ServerAddress> list = _platform ? _platform->getVokHost() : std::vector<ServerAddress>{};
        if (list.empty()) {
            loge("the host has no server address and could not get one", TAG);
            return;
        }
        start(list);
        return;
    }
    // Starts the same list over, as start() sets the used-up try count back to 0.
    start(std::vector<ServerAddress>(addressList));
}

// ---- requests ---------------------------------------------------------------------------------

bool Net::isConnected() const { return _client->isConnected(); }

void Net::disconnect() { _client->disconnect(); }

void Net::clean() {
    _client->deleteAllReplyCallbacks();
    _client->clearEvents();
    _heldResends.clear();
    // These callbacks are dropped without being called, so a request whose reply was unreadable
    // hears nothing more after a clean().
    for (const auto& [id, cb] : _droppedReplyWaits) scheduler()->unschedule(id);
    _droppedReplyWaits.clear();
}

// Freezes the probe and the waits for dropped replies along with the pump. Resends that come due
// meanwhile are parked by runResend() until resume().
void Net::pause() {
    _client->pauseEventPump();
    scheduler()->pauseTarget(held());
}

void Net::resume() {
    _client->resumeEventPump();
    scheduler()->resumeTarget(held());
    // Moved out before the loop, because a retry may come back to startResend(), which erases from
    // _heldResends.
    auto resends = std::move(_heldResends);
    _heldResends.clear();
    for (auto& [cmd, retry] : resends) retry();
}

void Net::stop() {
    clearReconnectSchedule();
    stopNetSpeedTestFunc();
    // The next link starts with nothing held.
    scheduler()->resumeTarget(held());
    for (const auto& [id, cb] : _droppedReplyWaits) scheduler()->unschedule(id);
    _droppedReplyWaits.clear();
    _heldResends.clear();
    _client->stop();
    _listening = false;
}

void Net::send(NetRequest request) {
    // Without a command number nothing goes out and the callback is not called.
    if (!request.cmd) {
        loge("a request without a command number is not sent", TAG);
        return;
    }
    const int cmd = *request.cmd;
    const double timeout = request.timeout.value_or(kDefaultTimeout);
    // Any body that is not a JSON object, null included, goes out as an empty object.
    if (!request.body.is_object()) request.body = nlohmann::json::object();
    Box box = netSerializer->packBox(cmd, request.body);
    // When set, _outbox takes the box and the callback instead of the client; the time-out and
    // request.handler are then not used.
    if (_outbox) {
        _outbox(box, std::move(request.callback));
        return;
    }
    const double deadline = monoNow() + timeout;
    _client->send(std::move(box),
                  _weak.bind([deadline, callback = std::move(request.callback)](Net& n, const TcpEvent& ev) {
                      n.onReply(deadline, callback, ev);
                  }),
                  timeout, std::move(request.handler));
}

void Net::onReply(double deadline, const std::function<void(const NetReply&)>& callback, const TcpEvent& ev) {
    // Whatever the client reports other than a received box reaches the caller as a time-out.
    if (ev.kind != TcpEvent::Recv || !ev.box) {
        if (callback) callback(timeoutReply());
        return;
    }
    if (!callback) return;
    std::optional<NetReply> reply = read(*ev.box, "a reply");
    if (!reply) {
        // Dropped: it counts as no reply, so the request still gets its time-out when due.
        awaitTimeout(callback, deadline);
        return;
    }
    callback(*reply);
}

// Both kinds of failure are logged and give nothing; a wrong signature also shows a toast that
// ends in the command number.
std::optional<NetReply> Net::read(const Box& box, const char* what) {
    auto received = netSerializer->unpackBox(box);
    if (!received) {
        loge(std::string(what) + " is dropped: " + received.error().reason, TAG);
        return std::nullopt;
    }
    if (auto* bad = std::get_if<NetSerializer::BadSignature>(&*received)) {
        const int cmd = static_cast<int>(box.cmd);
        loge(std::string(what) + " is dropped: command " + NetSerializer::cmdText(cmd) + ": signature " + bad->got +
                 " does not match " + bad->expected,
             TAG);
        ToastArgs toast;
        toast.txt = (_txt ? _txt->get("net_serializer_sign_error").value_or("") : std::string()) + std::to_string(cmd);
        if (_events) _events->dispatch<ET::GLOBAL_TOAST>(toast);
        return std::nullopt;
    }
    return std::get<NetReply>(std::move(*received));
}

// With a 10 s time-out and a bad reply after 3 s, the callback runs 7 s later; a deadline already
// past gives a delay of 0. The callback is kept in the map, not in the timer, so clean() and
// stop() can drop it.
void Net::awaitTimeout(std::function<void(const NetReply&)> callback, double deadline) {
    const double left = std::max(0.0, deadline - monoNow());
    // The timer body needs its own id, which is known only once scheduleOnce() returns, so both
    // share this cell.
    auto id = std::make_shared<eng::TimerId>(0);
    *id = scheduler()->scheduleOnce(_weak.bind([id](Net& n, float) {
        auto it = n._droppedReplyWaits.find(*id);
        if (it == n._droppedReplyWaits.end()) return;
        // Taken out of the map before the call, since the callback may reach clean(), which
        // empties the map.
        auto cb = std::move(it->second);
        n._droppedReplyWaits.erase(it);
        cb(timeoutReply());
    }),
                                    held(), static_cast<float>(left), false, _weak.guard());
    _droppedReplyWaits[*id] = std::move(callback);
}

void Net::onMsg(const Box& box) {
    const int cmd = static_cast<int>(box.cmd);
    // A failure code that answers no request has nobody to tell.
    if (box.ret != 0) {
        loge("push " + NetSerializer::cmdText(cmd) + " with return code " + std::to_string(box.ret) +
                 " answers no request; dropped",
             TAG);
        return;
    }
    std::optional<NetReply> reply = read(box, "a push");
    if (!reply) return;
    if (!_events) return;
    if (!netSerializer->etAdapter().dispatchPush(*_events, cmd, std::move(*reply)))
        loge("push " + NetSerializer::cmdText(cmd) + " has no event; dropped", TAG);
}

// A decoding error becomes a logged null, so callers must test the pointer.
pb::MessagePtr Net::getDataBySignedBody(const NetSerializer::SignedBody& signedBody, int cmd) {
    auto model = netSerializer->getDataBySignedBody(signedBody, cmd);
    if (!model) {
        logw(model.error().reason, TAG);
        return nullptr;
    }
    return *model;
}

// ---- resends ----------------------------------------------------------------------------------

void Net::startResend(int cmd, std::function<void()> retry) {
    stopResendByCmd(cmd);
    ResendRecord& record = resendCmdList[cmd];
    const auto now = static_cast<std::int64_t>(std::floor(wallNow()));
    float delay = static_cast<float>(kResendInterval);
    // Taking the interval as 3 s and the last stamp as 100: a call at 102 waits the full 3 s, not
    // just the rest, and leaves the stamp alone; a call at 103 shows the toast, stamps 103 and
    // gets no delay.
    if (now - record.lastResendTime >= static_cast<std::int64_t>(kResendInterval)) {
        record.lastResendTime = now;
        ToastArgs toast;
        toast.txt = _txt ? _txt->get("net_connecting").value_or("") : "";
        if (_events) _events->dispatch<ET::GLOBAL_TOAST>(toast);
        delay = 0;
    }
    auto s = scene();
    if (!s) {
        logw("no game scene: the retry of cmd " + std::to_string(cmd) + " is not scheduled", TAG);
        return;
    }
    auto action = eng::Sequence::create(
        eng::DelayTime::create(delay),
        eng::CallFunc::create(_weak.bind([cmd, retry = std::move(retry)](Net& n) { n.runResend(cmd, retry); })));
    // The command number is the tag by which stopResendByCmd() and stopAllResend() find the
    // action.
    action->setTag(cmd);
    s->runAction(action);
}

void Net::runResend(int cmd, const std::function<void()>& retry) {
    if (_client->isEventPumpPaused()) {
        logd("the resend of cmd " + std::to_string(cmd) + " waits for the pump", TAG);
        // A later retry of the same command replaces the parked one.
        _heldResends[cmd] = retry;
        return;
    }
    retry();
}

// The record in resendCmdList stays, so the interval is still measured from the last stamped
// retry.
void Net::stopResendByCmd(int cmd) {
    if (auto s = scene()) s->stopAllActionsByTag(cmd);
    _heldResends.erase(cmd);
}

void Net::stopAllResend() {
    if (auto s = scene()) {
        // The list supplies the tags, so it may be cleared only after this loop.
        for (const auto& [cmd, record] : resendCmdList) s->stopAllActionsByTag(cmd);
    }
    resendCmdList.clear();
    _heldResends.clear();
}

// ---- the speed probe --------------------------------------------------------------------------

void Net::startNetSpeedTestFunc() {
    // Stopping first keeps a repeated start from leaving two probe timers. One probe then goes out
    // at once and the next after a full interval.
    stopNetSpeedTestFunc();
    netSpeedTestFunc();
    // Held while the pump is paused: nothing goes out in the background.
    netSpeedTestFuncID = scheduler()->schedule(_weak.bind([](Net& n, float) { n.netSpeedTestFunc(); }), held(),
                                               static_cast<float>(kSpeedTestInterval), eng::kRepeatForever,
                                               static_cast<float>(kSpeedTestInterval), false, _weak.guard());
}

void Net::stopNetSpeedTestFunc() {
    if (netSpeedTestFuncID) scheduler()->unschedule(*netSpeedTestFuncID);
    netSpeedTestFuncID.reset();
    // Outdates a probe still on its way, because its callback compares this number with its own.
    ++_probe;
    netSpeedTestSendTime = 0;
    netSpeedTestBackTime = 0;
}

void Net::netSpeedTestFunc() {
    netSpeedTestSendTime = monoNow();
    // Equal times mean no answer yet. Sent at 50.0 and answered at 50.08, the difference is 0.08
    // s. A time-out reply sets the back time too, since the callback ignores what the reply says.
    netSpeedTestBackTime = netSpeedTestSendTime;
    NetRequest r;
    r.cmd = CMD::CMD_NETWORK_SPEED_TEST;
    // A probe answered after a stop leaves the stopped reading alone.
    r.callback = _weak.bind([probe = ++_probe](Net& n, const NetReply&) {
        if (probe == n._probe) n.netSpeedTestBackTime = n.monoNow();
    });
    send(std::move(r));
}

}  // namespace rarov
