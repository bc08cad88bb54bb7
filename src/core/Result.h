#pragma once

#include <QString>

#include <optional>
#include <utility>

// The failure side of a Result: a description the user can read next to the action that failed.
struct Failure {
    QString description;
};

// The outcome of an operation that can fail for a reason worth showing: either a value or a failure
// description. Operations that other platforms would throw from (the settings store's file operations,
// for instance) return one of these; callers test it with ok() (or in a boolean context) and read
// value() or error(). No exception crosses the core's interfaces.
template <typename T> class [[nodiscard]] Result {
public:
    Result(T value) : m_value(std::move(value)) {}
    Result(Failure failure) : m_error(std::move(failure.description)) {}

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    const T &value() const { return *m_value; }
    T &value() { return *m_value; }
    // Empty when the operation succeeded.
    const QString &error() const { return m_error; }

private:
    std::optional<T> m_value;
    QString m_error;
};

template <> class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failure) : m_failed(true), m_error(std::move(failure.description)) {}

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    const QString &error() const { return m_error; }

private:
    bool m_failed = false;
    QString m_error;
};
