// The module's log: four levels, one framed five-line block per line, and the caller's source
// position on every line.
#pragma once

#include <functional>
#include <optional>
#include <source_location>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace rarov {

class Log {
public:
    static constexpr int ERROR = 1;
    static constexpr int WARN = 2;
    static constexpr int INFO = 3;
    static constexpr int DEBUG = 4;
    static constexpr const char* TAG = "Log";

    // The words of the levels, by level number (index 0 unused).
    static constexpr const char* LEVEL_DESC[5] = {"", "ERROR", "WARN", "INFO", "DEBUG"};
    // Where the level starts: DEBUG, so every line is printed; INFO in release builds, which
    // leave the success paths out.
    static const int kStartLevel;

    using Sink = std::function<void(const std::string&)>;

    Log();

    void d(std::string_view message, std::optional<std::string_view> tag,
           std::source_location caller = std::source_location::current());
    void i(std::string_view message, std::optional<std::string_view> tag,
           std::source_location caller = std::source_location::current());
    void w(std::string_view message, std::optional<std::string_view> tag,
           std::source_location caller = std::source_location::current());
    void e(std::string_view message, std::optional<std::string_view> tag,
           std::source_location caller = std::source_location::current());

    // Levels outside 1 to 4 are refused with an error line; the level stays.
    void setLogLvl(int level, std::source_location caller = std::source_location::current());
    int getLogLvl() const { return _defaultlvl; }

    // Pieces between plain-text occurrences of the separator, empty pieces included; an empty
    // separator gives nothing.
    static std::optional<std::vector<std::string>> splitString(std::string_view text, std::string_view separator);
    // Without leading and trailing spaces, tabs, carriage returns and line feeds.
    static std::string trimString(std::string_view text);
    // The printed block for a line.
    static std::string format(int level, std::string_view caller, std::string_view message);
    // "file:line: in function 'name'", the file from the tree's own folders on.
    static std::string callerText(const std::source_location& caller);

    // Where blocks go; the console by default. Tests and benchmarks swap it.
    void setSink(Sink sink);

    void _log(int level, std::string_view message, std::optional<std::string_view> tag,
              const std::source_location& caller);

private:
    int _defaultlvl = kStartLevel;
    Sink _sink;
};

// Turns any printable value into the text a log line shows.
template <class T>
std::string logText(const T& value) {
    if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return std::string(std::string_view(value));
    } else if constexpr (std::is_same_v<T, bool>) {
        return value ? "true" : "false";
    } else {
        std::ostringstream out;
        out << value;
        return out.str();
    }
}

// A message of any printable kind, with the position of the code that logs it.
struct LogMessage {
    std::string text;
    std::source_location caller;

    template <class T>
    LogMessage(const T& value, std::source_location where = std::source_location::current())
        : text(logText(value)), caller(where) {}
};

// The log of the live framework table, or none while no runtime is up. The framework table
// defines it, so the log needs nothing above it.
Log* liveLog();

// The global log functions; an absent tag prints as "nil".
void logd(const LogMessage& message, std::optional<std::string_view> tag = std::nullopt);
void logi(const LogMessage& message, std::optional<std::string_view> tag = std::nullopt);
void logw(const LogMessage& message, std::optional<std::string_view> tag = std::nullopt);
void loge(const LogMessage& message, std::optional<std::string_view> tag = std::nullopt);

}  // namespace rarov
