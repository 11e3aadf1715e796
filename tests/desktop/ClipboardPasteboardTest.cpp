// The general pasteboard against other X clients on a real X server: our clipboard owner helper
// and xclip copy, we read; we copy, xclip reads.
#include "platform/qt/ClipboardPasteboard.h"

#include "core/model/ClipboardCapturePolicy.h"
#include "core/model/FilePasteboardWriter.h"
#include "core/model/PasteboardSnapshot.h"
#include "core/model/PasteboardSnapshotItemWriter.h"
#include "foundation/Unicode.h"
#include "platform/PasteboardType.h"
#include "tests/desktop/PasteboardX11Clients.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <algorithm>
#include <fstream>

namespace trovane {
namespace {

using namespace x11clients;
using Item = PasteboardSnapshot::Item;
using Writers = std::vector<std::shared_ptr<const PasteboardWriting>>;

// The markers are extra type names written beside the item's own types; without them the item is
// written as it stands.
std::shared_ptr<const PasteboardWriting> itemWriter(Item item, std::vector<std::string> markers = {}) {
  return std::make_shared<const PasteboardSnapshotItemWriter>(std::move(item), std::move(markers));
}

bool contains(const std::vector<std::string>& types, std::string_view type) {
  return std::find(types.begin(), types.end(), type) != types.end();
}

// Other programs copy one after another, each taking the clipboard from the one before, which
// then quits; the last one quits at the end of the test, once this program has seen it go.
class ClipboardPasteboardTest : public ::testing::Test {
 protected:
  // Ends the last copier and waits for the change its exit causes, so that this change can't
  // arrive in the middle of the next test, which uses the same application clipboard.
  void TearDown() override {
    if (!copier_ || copier_->process().state() == QProcess::NotRunning) return;
    // Once we wrote, the copier no longer owns the clipboard and its end changes nothing.
    const bool copierOwns = !QGuiApplication::clipboard()->ownsClipboard();
    // Taken before the stop, or the change could be counted already and the wait below would run
    // to its deadline.
    const auto before = pasteboard.changeCount();
    copier_->stop();
    if (copierOwns) {
      EXPECT_TRUE(changedSince(before));
    }
  }

  // Waits until the clipboard changed after `count`, as it does when another client copies.
  bool changedSince(std::int64_t count) {
    // qWaitFor keeps the event loop running between checks, which lets Qt deliver the clipboard's
    // change notifications.
    return QTest::qWaitFor([&] { return pasteboard.changeCount() > count; }, deadlineMilliseconds);
  }
  // The count is taken before the helper starts, so a fast copy isn't missed. The new owner stays
  // in a local until its copy is seen, and only the move into copier_ lets go of the previous one.
  // Were the previous one dropped first, the clipboard would lose its owner in between, and that
  // change could be taken for the new copy.
  void ownerCopies(const QStringList& arguments) {
    const auto before = pasteboard.changeCount();
    auto owner = clipboardOwner(arguments);
    EXPECT_TRUE(changedSince(before));
    copier_ = std::move(owner);
  }
  // Follows the same order as ownerCopies, with xclip as the client that offers a single target.
  void xclipCopies(const QString& target, const QByteArray& data) {
    const auto before = pasteboard.changeCount();
    auto client = xclipCopy(target, data);
    EXPECT_TRUE(changedSince(before));
    copier_ = std::move(client);
  }
  std::string writeFile(const std::string& name, const std::string& bytes) {
    const auto path = (folder.path() / name).string();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the path reaches the helper process.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // Works on the application's one clipboard, so what a test leaves there is still present when
  // the next begins.
  ClipboardPasteboard pasteboard{*QGuiApplication::clipboard()};
  testing::TemporaryFolder folder;

 private:
  // The client that copied last. It must stay alive for as long as its data is to be read, because
  // an X selection is served by its owner on request.
  std::unique_ptr<Client> copier_;
};

TEST_F(ClipboardPasteboardTest, ReadsTextHtmlAndALargeImageThatAnotherProgramCopied) {
  // Larger than one X request: the helper sends it in INCR pieces.
  std::string png = "\x89PNG\r\n\x1a\n";
  png.resize(3'000'000);
  // Fills everything after the eight signature bytes with a changing pattern, starting with 8 * 7
  // = 56, so that pieces joined in the wrong order would show. The result is no decodable image,
  // which means the bytes have to come through untouched.
  for (std::size_t i = 8; i < png.size(); ++i) png[i] = static_cast<char>(i * 7);
  ownerCopies({"--text", "UTF8_STRING", "from UTF8_STRING", "--file", "text/plain;charset=utf-8",
                                   QString::fromStdString(writeFile("text", "caf\xC3\xA9 \xFF end")), "--text", "text/html",
                                   "<b>bold</b>", "--file", "image/png", QString::fromStdString(writeFile("image.png", png))});

  ASSERT_EQ(pasteboard.itemCount(), 1u);
  // Four targets give three types, because UTF8_STRING and the charset form of text/plain both
  // read as the string type.
  EXPECT_EQ(pasteboard.types(0), (std::vector<std::string>{std::string(PasteboardType::string), std::string(PasteboardType::html),
                                                           std::string(PasteboardType::png)}));
  // The charset form comes raw and is repaired here; it wins over Qt's decoded UTF8_STRING.
  EXPECT_EQ(pasteboard.propertyList(0, PasteboardType::string), PasteboardValue::string("caf\xC3\xA9 \xEF\xBF\xBD end"));
  // HTML is held as data, yet string() still returns it as text; the PNG below has no such text
  // form.
  EXPECT_EQ(pasteboard.propertyList(0, PasteboardType::html), PasteboardValue::data("<b>bold</b>"));
  EXPECT_EQ(pasteboard.string(0, PasteboardType::html), SharedString("<b>bold</b>"));

  const auto image = pasteboard.data(0, PasteboardType::png);
  ASSERT_TRUE(image);
  // Compared inside EXPECT_TRUE so that a failure doesn't print three million bytes.
  EXPECT_TRUE(*image == png);
  EXPECT_EQ(pasteboard.string(0, PasteboardType::png), std::nullopt);
  // Asked once: later reads share the bytes of the first.
  EXPECT_TRUE(pasteboard.propertyList(0, PasteboardType::png)->dataValue()->sharesStorageWith(*image));

  const PasteboardSnapshot snapshot(pasteboard);
  ASSERT_EQ(snapshot.items.size(), 1u);
  // The sum counts the repaired text, not the copied one: 3,000,000 bytes of image, 13 of text,
  // where the replacement character takes three bytes, and 11 of HTML give 3,000,024.
  EXPECT_EQ(snapshot.estimatedByteCount(), static_cast<std::int64_t>(png.size() + std::string("caf\xC3\xA9 \xEF\xBF\xBD end").size() + 11));
}

TEST_F(ClipboardPasteboardTest, RepairsInvalidUtf8TextThatXclipCopied) {
  // The bytes FF and FE can't occur in UTF-8 and each becomes its own replacement character, while
  // the valid three-byte character at the end must survive.
  xclipCopies("UTF8_STRING", QByteArray("bad \xFF\xFE text \xED\x95\x9C"));
  ASSERT_EQ(pasteboard.itemCount(), 1u);
  EXPECT_EQ(pasteboard.types(0), std::vector<std::string>{std::string(PasteboardType::string)});
  const auto text = pasteboard.string(0, PasteboardType::string);
  ASSERT_TRUE(text);
  EXPECT_TRUE(Unicode::isValidUtf8(*text));
  EXPECT_EQ(*text, "bad \xEF\xBF\xBD\xEF\xBF\xBD text \xED\x95\x9C");
}

TEST_F(ClipboardPasteboardTest, ReadsTheClipboardNeverThePrimarySelection) {
  xclipCopies("UTF8_STRING", "copied");
  const auto before = pasteboard.changeCount();
  // Held until the test ends, since the primary selection is gone once its owner quits and the
  // last check reads it. The copy above has to stay the clipboard's content meanwhile.
  const auto selected = clipboardOwner({"--selection", "PRIMARY", "--text", "UTF8_STRING", "only selected"});
  EXPECT_EQ(pasteboard.string(0, PasteboardType::string), SharedString("copied"));
  pasteboard.clearContents();
  ASSERT_TRUE(pasteboard.writeObjects({itemWriter(Item{{{std::string(PasteboardType::string), PasteboardValue::string("ours")}}})}));
  EXPECT_EQ(xclipPaste("UTF8_STRING"), QByteArray("ours"));
  EXPECT_GT(pasteboard.changeCount(), before);
  // Started directly because this read names the primary selection. It shows that writing to the
  // clipboard left the other program's selection alone.
  QProcess primary;
  primary.start("xclip", {"-o", "-selection", "primary"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return primary.state() == QProcess::NotRunning; }, deadlineMilliseconds));
  EXPECT_EQ(primary.readAllStandardOutput(), QByteArray("only selected"));
}

TEST_F(ClipboardPasteboardTest, ReadsOneItemPerUriOfTheFileListsOtherProgramsCopy) {
  struct Case {
    const char* name;
    QStringList arguments;
    std::vector<std::pair<std::string_view, std::string>> items;  // type, URL
  };
  const std::vector<Case> cases{
      {"a uri-list of several files and a link",
       {"--text", "text/uri-list",
        "# copied\r\nfile:///tmp/one%20file.txt\r\nfile:/tmp/two\r\nhttps://example.org/page\r\nfile:///tmp/folder/\r\n"},
       {{PasteboardType::fileURL, "file:///tmp/one%20file.txt"},
        {PasteboardType::fileURL, "file:///tmp/two"},
        {PasteboardType::url, "https://example.org/page"},
        {PasteboardType::fileURL, "file:///tmp/folder/"}}},
      {"GNOME's copied files only", {"--text", "x-special/gnome-copied-files", "cut\nfile:///tmp/g1\nfile:/tmp/g%202"},
       {{PasteboardType::fileURL, "file:///tmp/g1"}, {PasteboardType::fileURL, "file:///tmp/g%202"}}},
      {"both lists name the same files once",
       {"--text", "x-special/gnome-copied-files", "copy\nfile:///tmp/a\nfile:///tmp/b", "--text", "text/uri-list",
        "file:///tmp/a\r\nfile://localhost/tmp/b\r\n"},
       {{PasteboardType::fileURL, "file:///tmp/a"}, {PasteboardType::fileURL, "file:///tmp/b"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ownerCopies(c.arguments);
    ASSERT_EQ(pasteboard.itemCount(), c.items.size());
    std::vector<Url> files;
    for (std::size_t i = 0; i < c.items.size(); ++i) {
      const auto& [type, url] = c.items[i];
      EXPECT_EQ(pasteboard.types(i), std::vector<std::string>{std::string(type)}) << i;
      EXPECT_EQ(pasteboard.propertyList(i, type), PasteboardValue::string(url)) << i;
      // Web links are left out of the snapshot's files: the first case has four items but three
      // file URLs.
      if (type == PasteboardType::fileURL) files.push_back(*Url::parse(url));
    }
    EXPECT_EQ(PasteboardSnapshot(pasteboard).fileURLs(), files);
  }
}

TEST_F(ClipboardPasteboardTest, APasswordManagersSecretHintReadsAsConcealed) {
  ownerCopies({"--text", "UTF8_STRING", "hunter2", "--text", "x-kde-passwordManagerHint", "secret"});
  // The hint is reported under its own name and also adds the concealed type, which the owner
  // itself did not offer.
  const auto types = pasteboard.types();
  EXPECT_TRUE(contains(types, "org.nspasteboard.ConcealedType"));
  EXPECT_TRUE(contains(types, "x-kde-passwordManagerHint"));
  EXPECT_FALSE(ClipboardCapturePolicy::shouldCapture(types));

  // The same text target without the hint may be captured, so the verdict belongs to one copy and
  // doesn't stick to later ones.
  ownerCopies({"--text", "UTF8_STRING", "not a secret"});
  EXPECT_TRUE(ClipboardCapturePolicy::shouldCapture(pasteboard.types()));
}

TEST_F(ClipboardPasteboardTest, AnOwnerThatNeverAnswersCostsOneQtTimeoutPerChange) {
  // Qt gives up on an owner after 5 s; the margin is for slow (sanitizer) builds.
  constexpr qint64 qtTimeout = 5000;
  constexpr qint64 margin = 3000;
  // This owner doesn't even answer the question which types it has, so the first read bears the
  // whole wait and finds no items.
  ownerCopies({"--never-answer", "--text", "UTF8_STRING", "never sent"});
  QElapsedTimer timer;
  timer.start();
  EXPECT_EQ(pasteboard.itemCount(), 0u);
  EXPECT_LT(timer.elapsed(), qtTimeout + margin);
  // Later reads of the same change must use the remembered result. Asking the owner again would
  // take about 5 s and break the limit of one second.
  timer.restart();
  EXPECT_TRUE(pasteboard.types().empty());
  EXPECT_EQ(PasteboardSnapshot(pasteboard).items.size(), 0u);
  EXPECT_LT(timer.elapsed(), 1000);

  // Here the list of types arrives but the data doesn't. The types are therefore known, and the
  // wait comes with the first value.
  ownerCopies({"--never-answer-data", "--text", "UTF8_STRING", "never sent", "--text", "image/png", "x"});
  EXPECT_EQ(pasteboard.types(0), (std::vector<std::string>{std::string(PasteboardType::string), std::string(PasteboardType::png)}));
  timer.restart();
  EXPECT_EQ(pasteboard.propertyList(0, PasteboardType::string), std::nullopt);
  EXPECT_LT(timer.elapsed(), qtTimeout + margin);
  timer.restart();
  // Another type of the same change is given up without asking, although it was not requested
  // before. Otherwise an owner offering ten types could block for ten timeouts.
  EXPECT_EQ(pasteboard.data(0, PasteboardType::png), std::nullopt);
  EXPECT_LT(timer.elapsed(), 1000);

  // The next copy reads as usual.
  xclipCopies("UTF8_STRING", "after");
  EXPECT_EQ(pasteboard.string(0, PasteboardType::string), SharedString("after"));
}

TEST_F(ClipboardPasteboardTest, OtherProgramsReadOneMergedItemOfWhatWeWrite) {
  // The length is given because the literal holds zero bytes, at the first of which a plain C
  // string would end.
  const std::string color("\x01\x00\x02\x00\x03\x00\xff\xff", 8);
  pasteboard.clearContents();
  // The clipboard carries one value for each target, so three writers must be merged. Text and
  // HTML come from the first, RTF and colour from the second, whose own text loses, and the file
  // list from the third.
  ASSERT_TRUE(pasteboard.writeObjects({
      itemWriter(Item{{{std::string(PasteboardType::string), PasteboardValue::string("첫째")},
                       {std::string(PasteboardType::html), PasteboardValue::data("<i>첫째</i>")}}},
                 {std::string(ClipboardCapturePolicy::recopyMarkerType)}),
      itemWriter(Item{{{std::string(PasteboardType::string), PasteboardValue::string("second")},
                       {std::string(PasteboardType::rtf), PasteboardValue::data("{\\rtf1 second}")},
                       {std::string(PasteboardType::color), PasteboardValue::data(color)}}}),
      std::make_shared<const FilePasteboardWriter>(*Url::fileUrl("/tmp/a file")),
  }));

  const QList<QByteArray> targets = xclipPaste("TARGETS").split('\n');
  for (const char* target : {"UTF8_STRING", "text/plain;charset=utf-8", "text/html", "text/rtf", "application/x-color",
                             "text/uri-list", "x-special/gnome-copied-files", "com.kelva.trovane.recopy"}) {
    EXPECT_TRUE(targets.contains(target)) << target;
  }
  // The first item wins each type.
  EXPECT_EQ(xclipPaste("UTF8_STRING"), QByteArray("첫째"));
  EXPECT_EQ(xclipPaste("text/plain;charset=utf-8"), QByteArray("첫째"));
  EXPECT_EQ(xclipPaste("text/rtf"), QByteArray("{\\rtf1 second}"));
  EXPECT_EQ(xclipPaste("application/x-color"), qBytes(color));
  // The two file forms differ in layout: the URI list ends each line with CRLF, whereas GNOME's
  // form starts with the action and puts a line feed between entries with none at the end.
  EXPECT_EQ(xclipPaste("text/uri-list"), QByteArray("file:///tmp/a%20file\r\n"));
  EXPECT_EQ(xclipPaste("x-special/gnome-copied-files"), QByteArray("copy\nfile:///tmp/a%20file"));

  // Writing more without a clear adds to what we wrote.
  ASSERT_TRUE(pasteboard.writeObjects({std::make_shared<const FilePasteboardWriter>(*Url::fileUrl("/tmp/b"))}));
  // The file list grows by the new URI, while the text written earlier stays as it was.
  EXPECT_EQ(xclipPaste("text/uri-list"), QByteArray("file:///tmp/a%20file\r\nfile:///tmp/b\r\n"));
  EXPECT_EQ(xclipPaste("UTF8_STRING"), QByteArray("첫째"));
  // And this pasteboard reads back what the others see.
  ASSERT_EQ(pasteboard.itemCount(), 3u);
  EXPECT_EQ(pasteboard.propertyList(0, PasteboardType::color), PasteboardValue::data(color));
}

TEST_F(ClipboardPasteboardTest, AClearOrAFailedWriteNeverEmptiesTheUsersClipboard) {
  xclipCopies("UTF8_STRING", "keep me");
  const auto before = pasteboard.changeCount();
  // A clear changes only what this object reports: the count rises and no items are left, but the
  // other program remains the owner and xclip still reads its text.
  EXPECT_GT(pasteboard.clearContents(), before);
  EXPECT_EQ(pasteboard.itemCount(), 0u);
  EXPECT_EQ(xclipPaste("UTF8_STRING"), QByteArray("keep me"));

  // A string array under this type has no form the clipboard can carry, so its writer yields
  // nothing to write.
  const auto nothing = itemWriter(Item{{{"com.example.list", PasteboardValue::stringArray({"not", "carried"})}}});
  EXPECT_FALSE(pasteboard.writeObjects({nothing}));
  // One writer that can't be carried refuses the whole write, including the good text before it.
  // Nothing is written in part.
  EXPECT_FALSE(pasteboard.writeObjects({itemWriter(Item{{{std::string(PasteboardType::string), PasteboardValue::string("x")}}}), nothing}));
  EXPECT_EQ(xclipPaste("UTF8_STRING"), QByteArray("keep me"));
  // The failed writes also leave the clear in force, so the other program's text stays hidden here
  // until the next change.
  EXPECT_EQ(pasteboard.itemCount(), 0u);

  // Another program's copy shows again.
  xclipCopies("UTF8_STRING", "next");
  EXPECT_EQ(pasteboard.string(0, PasteboardType::string), SharedString("next"));
}

}  // namespace
}  // namespace trovane
