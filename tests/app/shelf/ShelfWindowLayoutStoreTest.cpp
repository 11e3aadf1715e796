// The remembered frame of the shelf panel in the preference store.
#include "app/preferences/EphemeralTrovanePreferences.h"
#include "app/shelf/ShelfWindowLayoutStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace trovane {
namespace {

// The tests spell the key out themselves, so a store that begins to write under another key fails
// here instead of silently losing remembered frames.
constexpr std::string_view key = "shelfWindowLayoutV1";

TEST(ShelfWindowLayoutStoreTest, SavedFramesLoadBackExactlyInTheStoredForm) {
  EphemeralTrovanePreferences preferences;
  const ShelfWindowLayoutStore store(preferences);
  EXPECT_EQ(store.loadFrame(), std::nullopt);

  // The four numbers are x, y, width and height, in that order. The comparison of the whole text
  // below also fixes the order of the keys and that whole numbers are written without a fraction,
  // as 100 and not 100.0.
  store.save({100, 200, 500, 620});
  EXPECT_EQ(preferences.string(key), R"({"version":1,"x":100,"y":200,"width":500,"height":620})");
  EXPECT_EQ(store.loadFrame(), (ShelfRect{100, 200, 500, 620}));

  // A screen left of or below the primary one, and fractional points.
  store.save({-1440.5, -300, 512.25, 700});
  EXPECT_EQ(store.loadFrame(), (ShelfRect{-1440.5, -300, 512.25, 700}));
}

TEST(ShelfWindowLayoutStoreTest, FramesThatCannotBeStoredLeaveThePreviousValue) {
  EphemeralTrovanePreferences preferences;
  const ShelfWindowLayoutStore store(preferences);
  store.save({10, 20, 500, 620});
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  // Each frame has exactly one bad value: a zero width, a zero height, a NaN x and an infinite y.
  // No good frame is saved between them, so each pass also shows that the earlier refusals left
  // the stored text alone.
  const ShelfRect refused[] = {{0, 0, 0, 620}, {0, 0, 500, 0}, {nan, 0, 500, 620}, {0, infinity, 500, 620}};
  for (const auto& frame : refused) {
    store.save(frame);
    EXPECT_EQ(store.loadFrame(), (ShelfRect{10, 20, 500, 620}));
  }
  // A negative side is stored by its length.
  store.save({10, 20, -500, 620});
  EXPECT_EQ(store.loadFrame(), (ShelfRect{10, 20, 500, 620}));
}

TEST(ShelfWindowLayoutStoreTest, StoredValuesAreReadLeniently) {
  struct Case {
    const char* name;
    // An empty optional stands for a key with nothing stored under it, which lets the first row go
    // through the same loop as the others.
    std::optional<PropertyListValue> stored;
    std::optional<ShelfRect> frame;
  };
  // Reading is stricter about signs than saving: a stored height of -1 gives no frame, while a
  // saved width of -500 is turned into 500. It is lenient about form: 1.0 counts as version 1, and
  // unknown keys and any order of keys are accepted.
  const Case cases[] = {
      {"nothing", std::nullopt, std::nullopt},
      {"not a string", PropertyListValue(std::int64_t{5}), std::nullopt},
      {"not JSON", PropertyListValue("frame"), std::nullopt},
      {"no height", PropertyListValue(R"({"version":1,"x":1,"y":2,"width":500})"), std::nullopt},
      {"version 2", PropertyListValue(R"({"version":2,"x":1,"y":2,"width":500,"height":620})"), std::nullopt},
      {"version as text", PropertyListValue(R"({"version":"1","x":1,"y":2,"width":500,"height":620})"), std::nullopt},
      {"width 0", PropertyListValue(R"({"version":1,"x":1,"y":2,"width":0,"height":620})"), std::nullopt},
      {"negative height", PropertyListValue(R"({"version":1,"x":1,"y":2,"width":500,"height":-1})"), std::nullopt},
      {"x as text", PropertyListValue(R"({"version":1,"x":"1","y":2,"width":500,"height":620})"), std::nullopt},
      {"an array", PropertyListValue(R"([1,1,2,500,620])"), std::nullopt},
      {"extra keys, other order", PropertyListValue(R"({"height":620,"screen":"HDMI-1","width":500,"y":2,"x":1,"version":1})"),
       ShelfRect{1, 2, 500, 620}},
      {"fractions", PropertyListValue(R"({"version":1.0,"x":1.5,"y":-2.25,"width":500.5,"height":620})"),
       ShelfRect{1.5, -2.25, 500.5, 620}},
  };
  for (const auto& c : cases) {
    // Fresh preferences for each row keep one row's value from being read by the next.
    EphemeralTrovanePreferences preferences;
    preferences.set(c.stored, key);
    EXPECT_EQ(ShelfWindowLayoutStore(preferences).loadFrame(), c.frame) << c.name;
    // Reading never deletes what is stored.
    EXPECT_EQ(preferences.object(key), c.stored) << c.name;
  }
}

}  // namespace
}  // namespace trovane
