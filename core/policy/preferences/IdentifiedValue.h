#pragma once

#include "foundation/Uuid.h"

#include <concepts>
#include <ranges>

namespace trovane {

// A value identified by a public `id` field, as shelf entries and clipboard history items are.
// Rules that only need identities take any range of such values.
template <typename Value>
concept IdentifiedValue = requires(const Value& value) {
  { value.id } -> std::convertible_to<Uuid>;
};

template <typename Range>
concept IdentifiedRange = std::ranges::input_range<Range> && IdentifiedValue<std::ranges::range_value_t<Range>>;

}  // namespace trovane
