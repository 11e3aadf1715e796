/*
 * Checks that the item views refuse an incomplete set of services. Each case copies the complete
 * fake set, takes one service away, and then builds a file row and a clipboard chip from that
 * copy, reading the text of the exception each constructor throws. A service added to the set
 * needs its own case in the table, or its absence goes untested here.
 */
#include "ShelfItemFixtures.h"

#include "app/items/ShelfClipboardChipView.h"
#include "app/items/ShelfFileRowView.h"

#include <functional>
#include <stdexcept>
#include <string>

namespace trovane::testing {
namespace {

// A set with one service taken away, and the name a view must give for it.
struct MissingService {
  const char* name;
  // Clears the one member that `name` stands for; the two must agree, since the name is looked for
  // in the message.
  std::function<void(ShelfItemServices&)> remove;
};

const std::vector<MissingService>& everyService() {
  static const std::vector<MissingService> cases{
      {"workspace", [](ShelfItemServices& set) { set.workspace = nullptr; }},
      {"logger", [](ShelfItemServices& set) { set.logger = nullptr; }},
      {"fileProbe", [](ShelfItemServices& set) { set.fileProbe = nullptr; }},
      {"fileSystem", [](ShelfItemServices& set) { set.fileSystem = nullptr; }},
      {"fileTags", [](ShelfItemServices& set) { set.fileTags = nullptr; }},
      {"announcer", [](ShelfItemServices& set) { set.announcer = nullptr; }},
      {"screenSpace", [](ShelfItemServices& set) { set.screenSpace = nullptr; }},
      {"presentQuickLook", [](ShelfItemServices& set) { set.presentQuickLook = nullptr; }},
  };
  return cases;
}

// What a view's construction threw, or nothing.
std::string refusal(const std::function<void()>& make) {
  // Other exception types pass through and fail the test. If nothing is thrown the result is
  // empty, so the searches for a name in it fail too.
  try {
    make();
  } catch (const std::invalid_argument& error) {
    return error.what();
  }
  return {};
}

using ItemServices = ShelfItemTest;

TEST_F(ItemServices, TheFakeSetIsComplete) {
  EXPECT_EQ(services.missingService(), std::nullopt);
  // Comparing addresses shows that the check hands back the same set and not a copy.
  EXPECT_EQ(&services.checkedFor("a test"), &services);
}

// A missing service is a wiring mistake: the row and the chip refuse to be made and say which.
TEST_F(ItemServices, ViewsMadeWithoutAServiceSayWhichOneIsMissing) {
  const ShelfEntry entry = fileEntry("/home/u/a.txt");
  for (const MissingService& missing : everyService()) {
    SCOPED_TRACE(missing.name);
    // A fresh copy for each case, so that exactly one service is absent and the fixture's own set
    // stays whole.
    ShelfItemServices incomplete = services;
    missing.remove(incomplete);
    EXPECT_EQ(incomplete.missingService(), std::optional<std::string_view>(missing.name));

    const std::string row =
        refusal([&] { const ShelfFileRowView made(ShelfItem{entry}, TransferOperation::copy, false, nullptr, incomplete); });
    // The message names the item view, although the object being built is the row around it.
    EXPECT_NE(row.find("ShelfItemView"), std::string::npos) << row;
    EXPECT_NE(row.find(missing.name), std::string::npos) << row;

    const std::string chip = refusal([&] {
      const ClipboardHistory::Item clip{Uuid::random(), textSnapshot("clip")};
      const ShelfClipboardChipView made(clip, std::nullopt, nullptr, incomplete);
    });
    EXPECT_NE(chip.find("ShelfClipboardChipView"), std::string::npos) << chip;
    EXPECT_NE(chip.find(missing.name), std::string::npos) << chip;
  }
}

}  // namespace
}  // namespace trovane::testing
