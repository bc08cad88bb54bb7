#pragma once

#include "core/SecretStore.h"

#include <QString>

#include <functional>
#include <memory>

// The secure credential store: the desktop's Secret Service (gnome-keyring, KWallet) reached through
// QtKeychain. Entries are text passwords named by a key under one service name ("Quenlark" for the
// program). Nothing is ever written to a plain file: when no secret service answers, reads and writes
// report Unavailable and the caller decides what to do with the value.
//
// QtKeychain's jobs are asynchronous and need an event loop. They all run, one after another in the
// order they were asked for, on one private thread with its own event loop, so that the blocking calls
// below can be used from any thread (also before the GUI's event loop runs) without re-entering the
// caller's event loop. Writes asked for with writeLater() are finished before the application object
// is destroyed.
class CredentialStore : public SecretStore {
public:
    explicit CredentialStore(const QString &service);
    ~CredentialStore() override;
    CredentialStore(const CredentialStore &) = delete;
    CredentialStore &operator=(const CredentialStore &) = delete;

    // The program's store, service name "Quenlark". The environment variable
    // QUENLARK_CREDENTIAL_SERVICE names another service instead (tests give each process its own, so
    // that test programs running side by side never read each other's entries).
    static CredentialStore &shared();

    // Blocks until the store answered (bounded: a store that does not answer counts as unavailable).
    Entry read(const QString &key) override;

    // Stores value under key, or deletes the entry when value is empty; blocks until the store
    // confirmed. Returns an empty text on success, otherwise why it failed.
    QString write(const QString &key, const QString &value) override;

    // Like write() without waiting; done (may be empty) is called on the store's own thread with the
    // failure text, empty on success.
    void writeLater(const QString &key, const QString &value,
                    std::function<void(const QString &error)> done) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
