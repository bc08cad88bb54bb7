/*
 * Turns MPD's refusal codes 3 and 4 into a message that quotes MPD's own text and adds a remedy in
 * Settings; a reply without a refusal yields none.
 */
#include "core/MPDAccess.h"

namespace {

// MPD's refusal codes for a wrong password and a missing permission.
constexpr int kAckPassword = 3;
constexpr int kAckPermission = 4;

} // namespace

std::optional<QString> MPDAccess::refusal(const MPDClient::Outcome &reply)
{
    if (!reply.ack)
        return std::nullopt;
    QString remedy;
    switch (reply.ack->code) {
    case kAckPassword:
        remedy =
            QStringLiteral("If this MPD has no password, clear the Password field in Settings; otherwise "
                           "type the right password there.");
        break;
    case kAckPermission:
        remedy = QStringLiteral("Type this MPD's password in the Password field in Settings.");
        break;
    // Any other code refuses a command rather than access, so it gets no message here.
    default:
        return std::nullopt;
    }
    return QStringLiteral("MPD refused access: %1. %2").arg(reply.ack->message, remedy);
}
