#pragma once

#include <QString>

#include <functional>

// Where the settings keep their credentials: a secure store of text entries named by a key. The settings
// hold no store of their own; the program hands them one (AppSettings::setSecretStore), and without one
// the credentials live in memory for the run.
//
// An empty value written under a key deletes its entry. read() and write() block until the store has
// answered and may be called from any thread but the store's own; writeLater() returns at once.
class SecretStore {
public:
    enum class Status { Found, Missing, Unavailable };

    struct Entry {
        Status status = Status::Missing;
        QString value;
        QString error; // why the store was unavailable
    };

    virtual ~SecretStore() = default;

    // The entry under key, or why the store could not answer.
    virtual Entry read(const QString &key) = 0;
    // Stores value under key (deletes the entry when value is empty). Returns an empty text on success,
    // otherwise why it failed.
    virtual QString write(const QString &key, const QString &value) = 0;
    // Like write() without waiting; done (may be empty) is called, possibly on another thread, with the
    // failure text, empty on success.
    virtual void writeLater(const QString &key, const QString &value,
                            std::function<void(const QString &error)> done) = 0;
};
