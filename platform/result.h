#pragma once
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

// What a step that can fail gives back: its value, or the message the user is shown instead.
struct Failure {
    std::string message;
};

// Dropping a Result unread is a compile warning (an error under -Werror); reading the value of
// a failure ends a debug build with one line, and costs nothing in a release build.
template <typename T>
struct [[nodiscard]] Result {
    std::optional<T> value;
    std::string error;  // the message text; set exactly when there is no value

    Result(T v) : value(std::move(v)) {}
    Result(Failure failure) : error(std::move(failure.message)) {}

    explicit operator bool() const { return value.has_value(); }
    T& operator*()
    {
        checked();
        return *value;
    }
    const T& operator*() const
    {
        checked();
        return *value;
    }
    T* operator->()
    {
        checked();
        return &*value;
    }
    const T* operator->() const
    {
        checked();
        return &*value;
    }

private:
    void checked() const
    {
#ifndef NDEBUG
        if (value) return;
        std::fprintf(stderr, "Result: the value of a failure was read (the failure: %s)\n", error.c_str());
        std::abort();
#endif
    }
};
