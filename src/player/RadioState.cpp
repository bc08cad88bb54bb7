/*
 * Setters for the radio flag and seed; each goes through assignAndNotify with the field and its
 * change signal.
 */
#include "player/RadioState.h"

#include "core/ChangeNotice.h"

void RadioState::setEnabled(bool enabled)
{
    assignAndNotify(this, m_enabled, enabled, &RadioState::enabledChanged);
}

void RadioState::setContext(const std::optional<RadioEngine::SeedContext> &context)
{
    assignAndNotify(this, m_context, context, &RadioState::contextChanged);
}
