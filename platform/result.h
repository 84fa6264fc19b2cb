#pragma once
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

// What a step that can fail gives back: its value, or the message the user is shown instead.
// The cause, when there is one, says in a few words what the message leaves out ("no such
// file", "'grass' is a file, not a folder"): the batch command prints it on a line of its own
// under the message and the preview's title shows it, while a message box keeps the message.
struct Failure {
    std::string message;
    std::string cause{};
};

// Dropping a Result unread is a compile warning (an error under -Werror); reading the value of
// a failure ends a debug build with one line, and costs nothing in a release build.
template <typename T>
struct [[nodiscard]] Result {
    std::optional<T> value;
    std::string error;  // the message text; set exactly when there is no value
    std::string cause;  // Failure::cause; empty with a value

    Result(T v) : value(std::move(v)) {}
    Result(Failure failure) : error(std::move(failure.message)), cause(std::move(failure.cause)) {}

    explicit operator bool() const { return value.has_value(); }
    // The failure again, to hand on as it is.
    Failure failure() const { return {error, cause}; }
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
