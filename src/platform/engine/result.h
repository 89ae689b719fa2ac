#pragma once

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace engine {

// A failure at an edge of the system: what went wrong and where (file:line:column, a URL, ...).
struct Error
{
    std::string message;
    std::string where;

    // "where: message", or the message alone when there is no place.
    std::string ToString() const { return where.empty() ? message : where + ": " + message; }
};

// A value or the error that kept it from being made.
template <class T>
class [[nodiscard]] Result
{
public:
    Result(T value) : _state(std::move(value)) {}
    Result(Error error) : _state(std::move(error)) {}
    // From anything that converts to T (a std::unique_ptr of a derived class).
    template <class U>
    requires(std::is_convertible_v<U&&, T> && !std::is_same_v<std::decay_t<U>, T> &&
             !std::is_same_v<std::decay_t<U>, Error> && !std::is_same_v<std::decay_t<U>, Result>)
        Result(U&& value)
        : _state(std::in_place_index<0>, std::forward<U>(value))
    {}

    bool ok() const { return _state.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(_state); }
    const T& value() const& { return std::get<0>(_state); }
    T&& value() && { return std::get<0>(std::move(_state)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }

    const Error& error() const { return std::get<1>(_state); }

private:
    std::variant<T, Error> _state;
};

template <>
class [[nodiscard]] Result<void>
{
public:
    Result() = default;
    Result(Error error) : _error(std::move(error)), _failed(true) {}

    bool ok() const { return !_failed; }
    explicit operator bool() const { return ok(); }
    const Error& error() const { return _error; }

private:
    Error _error;
    bool _failed = false;
};

}  // namespace engine
