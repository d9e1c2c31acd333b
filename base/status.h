#pragma once

#include <cassert>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace orva {

// How every part of the program says that something failed: a Status is
// either ok or carries the reason, in the words the user will read ("not a
// regular file", the system's text for an errno), and what it concerns,
// usually a path. The core fills in the facts; Describe() alone turns
// them into the line the user sees, so that the command line and the
// window say the same thing the same way.
class [[nodiscard]] Status {
public:
    Status() = default;  // ok

    static Status Failure(std::string reason, std::string subject = {})
    {
        Status status;
        // A failure always has a reason: an empty one would read as ok.
        status.reason_ = reason.empty() ? "failed" : std::move(reason);
        status.subject_ = std::move(subject);
        return status;
    }

    bool ok() const { return reason_.empty(); }
    const std::string& reason() const { return reason_; }
    const std::string& subject() const { return subject_; }

    // The same failure about `subject`, for a caller that knows what the
    // reason concerns (the path) where the failing code did not.
    Status About(std::string subject) const
    {
        Status status = *this;
        if (!ok())
            status.subject_ = std::move(subject);
        return status;
    }

private:
    std::string reason_;  // empty when ok
    std::string subject_;
};

// The one place where a failure becomes the text the user reads:
// "SUBJECT: reason", or the reason alone when it concerns nothing named.
// With what the failure meant to the user, "SUBJECT: could not be read:
// reason".
inline std::string Describe(const Status& status, std::string_view consequence = {})
{
    std::string message = status.subject();
    for (const std::string_view part : {consequence, std::string_view(status.reason())}) {
        if (part.empty())
            continue;
        if (!message.empty())
            message += ": ";
        message += part;
    }
    return message;
}

// A value, or the Status that says why there is none.
template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {}  // NOLINT: a value is a success
    Result(Status failure) : status_(std::move(failure))  // NOLINT: so is a failure a Result
    {
        assert(!status_.ok() && "a Result without a value needs a failure");
        if (status_.ok())
            status_ = Status::Failure("no value");
    }

    bool ok() const { return value_.has_value(); }
    const Status& status() const { return status_; }

    T& value() & { return *value_; }
    const T& value() const& { return *value_; }
    T&& value() && { return std::move(*value_); }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }
    T& operator*() & { return *value_; }
    const T& operator*() const& { return *value_; }

private:
    std::optional<T> value_;
    Status status_;
};

}  // namespace orva
