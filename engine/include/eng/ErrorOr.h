// The one error convention for outside input (files, server messages, the host's JSON, updated
// resources): a reader returns its value or the reason it has none. Exceptions are kept for
// programming errors.
//
//     eng::ErrorOr<Schema> read(const std::string& path);
//     auto schema = read(path);
//     if (!schema) logw("schema: " + schema.error().reason);
//
// Inside a reader, ENG_TRY(value, expr) takes the value of an ErrorOr or returns its error.
#pragma once

#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace eng {

struct Error {
    std::string reason;
};

template <class T>
class [[nodiscard]] ErrorOr {
public:
    ErrorOr(T value) : _v(std::in_place_index<0>, std::move(value)) {}      // NOLINT: a value is a success
    ErrorOr(Error error) : _v(std::in_place_index<1>, std::move(error)) {}  // NOLINT: so is a failure

    bool ok() const { return _v.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Reading the value of a failure is a programming error.
    T& value() & { return checked(); }
    const T& value() const& { return const_cast<ErrorOr*>(this)->checked(); }
    T&& value() && { return std::move(checked()); }
    T* operator->() { return &checked(); }
    const T* operator->() const { return &const_cast<ErrorOr*>(this)->checked(); }
    T& operator*() & { return checked(); }
    const T& operator*() const& { return const_cast<ErrorOr*>(this)->checked(); }

    template <class U>
    T valueOr(U&& fallback) const& {
        return ok() ? std::get<0>(_v) : T(std::forward<U>(fallback));
    }

    const Error& error() const {
        if (ok()) throw std::logic_error("ErrorOr: a success has no error");
        return std::get<1>(_v);
    }

private:
    T& checked() {
        if (!ok()) throw std::logic_error("ErrorOr: the value of a failure was read (" + std::get<1>(_v).reason + ")");
        return std::get<0>(_v);
    }
    std::variant<T, Error> _v;
};

template <>
class [[nodiscard]] ErrorOr<void> {
public:
    ErrorOr() = default;
    ErrorOr(Error error) : _error(std::move(error)), _failed(true) {}  // NOLINT: a failure

    bool ok() const { return !_failed; }
    explicit operator bool() const { return ok(); }
    const Error& error() const {
        if (ok()) throw std::logic_error("ErrorOr: a success has no error");
        return _error;
    }

private:
    Error _error;
    bool _failed = false;
};

inline Error fail(std::string reason) { return Error{std::move(reason)}; }

}  // namespace eng

#define ENG_TRY_CONCAT_(a, b) a##b
#define ENG_TRY_CONCAT(a, b) ENG_TRY_CONCAT_(a, b)
// `decl` takes the value of `expr` (an ErrorOr), or the enclosing reader returns its error.
#define ENG_TRY(decl, expr) \
    auto ENG_TRY_CONCAT(eng_try_, __LINE__) = (expr); \
    if (!ENG_TRY_CONCAT(eng_try_, __LINE__)) return ENG_TRY_CONCAT(eng_try_, __LINE__).error(); \
    decl = std::move(ENG_TRY_CONCAT(eng_try_, __LINE__)).value()
// The enclosing reader returns the error of `expr` (an ErrorOr<void>) when it failed.
#define ENG_TRY_VOID(expr) \
    do { \
        auto eng_try_void_ = (expr); \
        if (!eng_try_void_) return eng_try_void_.error(); \
    } while (0)
