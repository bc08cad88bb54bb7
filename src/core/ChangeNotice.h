#pragma once

#include <utility>

// A QObject's setter for one field: stores `value` only when it differs from `field`, then emits the
// object's signal `changed` for it. Says whether the field changed.
//
//     void Player::setVolume(int volume) { assignAndNotify(this, m_volume, volume, &Player::volumeChanged); }
template <typename Object, typename Field, typename Value>
bool assignAndNotify(Object *object, Field &field, Value &&value, void (Object::*changed)())
{
    if (field == value)
        return false;
    field = std::forward<Value>(value);
    (object->*changed)();
    return true;
}
