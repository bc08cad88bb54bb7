#pragma once

#include <functional>
#include <optional>

// How a list that shows one row's page in its place (a browser tab, the Tracks tab) asks for a page: a
// pick of a row asks for that row's value, the page's Back asks for none (the list). Whoever keeps the
// choice answers by telling the list what to show; a list given no request answers its own asks.
template <typename Value> using PageRequest = std::function<void(const std::optional<Value> &)>;
