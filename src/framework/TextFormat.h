// The one formatter for shown texts with "%s" and "%d" markers: text-table entries, server texts
// and anything else a player can see. Patterns come from data files (a hot update can replace
// them), so nothing here may read a marker as an instruction beyond these three:
//   %s  the next argument as text (integers in decimal, reals in their shortest form: 0.5, 2);
//   %d  the next argument as a whole number: an integer as it is, a real cut toward zero, a text
//       whose content is a number written as that (whole) number, any other text as it stands;
//   %%  a single "%".
// Any other "%" sequence ("%n", "%x", "%5d", "%.1f", a lone "%" at the end) is copied as it
// stands and takes no argument. A marker without an argument left writes nothing (so a missing
// value leaves a gap, never a marker, on screen); arguments beyond the markers are ignored.
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace rarov {

class FormatArg {
public:
    FormatArg(std::string_view text) : _value(std::string(text)) {}
    FormatArg(const std::string& text) : _value(text) {}
    FormatArg(const char* text) : _value(std::string(text ? text : "")) {}
    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>) FormatArg(T number)
        : _value(static_cast<std::int64_t>(number)) {}
    FormatArg(double number) : _value(number) {}
    FormatArg(float number) : _value(static_cast<double>(number)) {}
    // A flag is no text and no number: spell out what the player should read.
    FormatArg(bool) = delete;

    // What %s writes.
    std::string toText() const;
    // What %d writes.
    std::string toWhole() const;
    // The whole-number value: integers as they are, reals cut toward zero, texts that read as a
    // number; nothing for any other text.
    std::optional<std::int64_t> toInteger() const;

private:
    std::variant<std::string, std::int64_t, double> _value;
};

std::string formatText(std::string_view pattern, std::initializer_list<FormatArg> args);
// The same for an argument list built at run time.
std::string formatText(std::string_view pattern, std::span<const FormatArg> args);

}  // namespace rarov
