// The pasteboards on Qt held to the contract every pasteboard owes: the X11 clipboard (this
// program owns it while the suite writes) and a drag's own data. Both merge written items into
// one X11 item, file URLs apart.
#include "tests/platform/PasteboardContract.h"

#include "platform/qt/ClipboardPasteboard.h"
#include "platform/qt/MimeDataPasteboard.h"

#include <QGuiApplication>

namespace trovane {
namespace {

struct ClipboardPasteboardFactory {
  static std::unique_ptr<Pasteboard> make() { return std::make_unique<ClipboardPasteboard>(*QGuiApplication::clipboard()); }
  static constexpr bool keepsEveryItem = false;
};

struct MimeDataPasteboardFactory {
  static std::unique_ptr<Pasteboard> make() { return std::make_unique<MimeDataPasteboard>(std::string(MimeDataPasteboard::dragName)); }
  static constexpr bool keepsEveryItem = false;
};

INSTANTIATE_TYPED_TEST_SUITE_P(Clipboard, PasteboardContract, ClipboardPasteboardFactory);
INSTANTIATE_TYPED_TEST_SUITE_P(DragData, PasteboardContract, MimeDataPasteboardFactory);

}  // namespace
}  // namespace trovane
