/*
 * Turns a message into a framed text block and hands it to a replaceable sink. The level members
 * and the global functions all meet in _log, which first drops lines above the current level, then
 * joins tag and message, formats the block and calls the sink. The global functions pick their log
 * anew on each call, so lines follow the live runtime as it comes and goes.
 */
#include "framework/log/Log.h"

#include <cstdio>

namespace rarov {

namespace {
const std::string kRule(80, '-');

void printToConsole(const std::string& block) {
    std::fwrite(block.data(), 1, block.size(), stdout);
    std::fflush(stdout);
}

// The log of the live runtime, or a stand-in when none is up (start-up, tear-down).
Log& currentLog() {
    if (Log* live = liveLog()) return *live;
    // Made on first use and then shared by the lines logged without a live runtime; its level and
    // sink are its own.
    static Log standby;
    return standby;
}
}  // namespace

#ifdef RAROV_LOG_RELEASE
const int Log::kStartLevel = Log::INFO;
#else
const int Log::kStartLevel = Log::DEBUG;
#endif

Log::Log() : _sink(printToConsole) {}

// An empty function puts the console back, so _log can call the sink without a check.
void Log::setSink(Sink sink) { _sink = sink ? std::move(sink) : Sink(printToConsole); }

void Log::d(std::string_view m, std::optional<std::string_view> t, std::source_location c) { _log(DEBUG, m, t, c); }
void Log::i(std::string_view m, std::optional<std::string_view> t, std::source_location c) { _log(INFO, m, t, c); }
void Log::w(std::string_view m, std::optional<std::string_view> t, std::source_location c) { _log(WARN, m, t, c); }
void Log::e(std::string_view m, std::optional<std::string_view> t, std::source_location c) { _log(ERROR, m, t, c); }

void Log::setLogLvl(int level, std::source_location caller) {
    if (level < ERROR || level > DEBUG) {
        // ERROR is the lowest level accepted, so this line passes the filter at every setting.
        _log(ERROR, "error on setLogLvl ---", std::string_view(TAG), caller);
        return;
    }
    _defaultlvl = level;
}

std::optional<std::vector<std::string>> Log::splitString(std::string_view text, std::string_view sep) {
    // An empty separator would be found at the same spot again and again, and the loop would not
    // end.
    if (sep.empty()) return std::nullopt;
    std::vector<std::string> pieces;
    size_t start = 0;
    while (true) {
        size_t at = text.find(sep, start);
        if (at == std::string_view::npos) {
            // The rest is added even when it is empty: "a,,b" split at "," gives "a", "" and "b",
            // and "a," gives "a" and "".
            pieces.emplace_back(text.substr(start));
            break;
        }
        pieces.emplace_back(text.substr(start, at - start));
        start = at + sep.size();
    }
    return pieces;
}

std::string Log::trimString(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    size_t b = 0, e = text.size();
    while (b < e && blank(text[b])) ++b;
    while (e > b && blank(text[e - 1])) --e;
    return std::string(text.substr(b, e - b));
}

std::string Log::callerText(const std::source_location& caller) {
    std::string_view file = caller.file_name();
    // Show the path from the tree's own folders on, as a stack trace would name the source.
    for (std::string_view root : {"/src/", "/tests/", "/apps/", "/engine/", "/tools/", "/bench/"}) {
        // The first folder in the list that occurs wins, at its last occurrence:
        // "/home/src/x/src/a.cpp" becomes "src/a.cpp". A path with none of them stays whole.
        size_t at = file.rfind(root);
        if (at != std::string_view::npos) {
            file = file.substr(at + 1);
            break;
        }
    }
    return trimString(std::string(file) + ":" + std::to_string(caller.line()) + ": in function '" +
                      caller.function_name() + "'");
}

std::string Log::format(int level, std::string_view caller, std::string_view message) {
    const char* word = level >= ERROR && level <= DEBUG ? LEVEL_DESC[level] : "";
    std::string out;
    out.reserve(message.size() + caller.size() + 200);
    out += "\n/";
    out += kRule;
    out += "\n[";
    out += word;
    out += "][";
    out += caller;
    out += "]:\n";
    out += message;
    out += "\n";
    out += kRule;
    out += "/\n";
    return out;
}

void Log::_log(int level, std::string_view message, std::optional<std::string_view> tag,
               const std::source_location& caller) {
    // A higher number means more detail: at INFO (3) a DEBUG line (4) is dropped and a WARN line
    // (2) passes.
    if (level > _defaultlvl) return;
    std::string body = "[" + std::string(tag ? *tag : std::string_view("nil")) + "] " + std::string(message);
    _sink(format(level, callerText(caller), body));
}

void logd(const LogMessage& m, std::optional<std::string_view> tag) {
    currentLog()._log(Log::DEBUG, m.text, tag, m.caller);
}
void logi(const LogMessage& m, std::optional<std::string_view> tag) {
    currentLog()._log(Log::INFO, m.text, tag, m.caller);
}
void logw(const LogMessage& m, std::optional<std::string_view> tag) {
    currentLog()._log(Log::WARN, m.text, tag, m.caller);
}
void loge(const LogMessage& m, std::optional<std::string_view> tag) {
    currentLog()._log(Log::ERROR, m.text, tag, m.caller);
}

}  // namespace rarov
