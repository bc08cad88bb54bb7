#pragma once

#include <QList>

#include <algorithm>
#include <optional>

// How a page that shows one group of a list (an artist, a label, a composer) follows the list when the
// library changes. Any group type with an `id`, a `name` and equality will do.
namespace ShownGroup {

// The group a page shows as the list holds it now, when that differs from what the page shows; a group
// the list no longer holds comes back with its id and name and nothing of its own.
template <typename Group> std::optional<Group> changed(const QList<Group> &groups, const Group &shown)
{
    const auto found = std::find_if(groups.cbegin(), groups.cend(),
                                    [&shown](const Group &group) { return group.id == shown.id; });
    Group now;
    if (found != groups.cend()) {
        now = *found;
    } else {
        now.id = shown.id;
        now.name = shown.name;
    }
    return now == shown ? std::nullopt : std::optional<Group>(std::move(now));
}

} // namespace ShownGroup
