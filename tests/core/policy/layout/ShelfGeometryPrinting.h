/*
 * Each PrintTo overload sits in the namespace of the value types, so GoogleTest finds it by
 * argument-dependent lookup when an assertion fails or a test calls PrintToString.
 */
#pragma once

#include "core/policy/layout/ShelfFileArrangement.h"
#include "foundation/ShelfRect.h"

#include <ostream>

// Readable failure output for the geometry values.
namespace trovane {

inline void PrintTo(const ShelfPoint& point, std::ostream* out) { *out << "(" << point.x << ", " << point.y << ")"; }

inline void PrintTo(const ShelfSize& size, std::ostream* out) { *out << size.width << " by " << size.height; }

inline void PrintTo(const ShelfRect& rect, std::ostream* out) {
  *out << "(" << rect.x << ", " << rect.y << ", " << rect.width << ", " << rect.height << ")";
}

// Whatever is not grid prints as list.
inline void PrintTo(const ShelfFileArrangement& arrangement, std::ostream* out) {
  *out << (arrangement == ShelfFileArrangement::grid ? "grid" : "list");
}

}  // namespace trovane
