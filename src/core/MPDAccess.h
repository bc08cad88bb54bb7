#pragma once

#include "core/MPDClient.h"

#include <QString>

#include <optional>

// Whether MPD let a client in, judged from a reply, and what the user is told when it did not. The player
// and the connection test judge the same reply to "status" by it, so the test says what the player
// will meet.
//
// MPD answers a wrong password (and any password at all, on a server that has none) with "incorrect
// password" (ACK code 3) and then refuses every command that needs one; a command the client may not run
// without the right password gets ACK code 4. Either is a refusal of access, told as "MPD refused access: "
// and MPD's own message, followed by what to do about it. Any other reply is no refusal of access.
class MPDAccess {
public:
    static std::optional<QString> refusal(const MPDClient::Outcome &reply);
};
