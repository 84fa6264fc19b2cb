#pragma once
#include <optional>
#include <string>
#include <utility>

// What a step that can fail gives back: its value, or the message the user is shown instead.
struct Failure {
    std::string message;
};

template <typename T>
struct Result {
    std::optional<T> value;
    std::string error;  // the message text; set exactly when there is no value

    Result(T v) : value(std::move(v)) {}
    Result(Failure failure) : error(std::move(failure.message)) {}

    explicit operator bool() const { return value.has_value(); }
    T& operator*() { return *value; }
    const T& operator*() const { return *value; }
    T* operator->() { return &*value; }
    const T* operator->() const { return &*value; }
};
