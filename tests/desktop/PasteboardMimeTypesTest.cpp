/*
 * Checks two translations table by table: between MIME types and pasteboard types, and between raw
 * URI text and lists of normalized URLs. The two meet at files and URLs, which have no MIME type
 * of their own and travel in the URI list instead. The tests share no state and call static
 * functions on literal input, so they need no clipboard and can run in any order.
 */
#include "platform/qt/PasteboardMimeTypes.h"
#include "platform/qt/PasteboardUriList.h"

#include "foundation/Url.h"
#include "platform/PasteboardType.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace trovane {
namespace {

// A type comes back in one of three ways: translated to a pasteboard type, unchanged under its own
// name, or as nullopt when the format is not to be listed as a type. The last rows cover nullopt,
// which must stay distinct from an unknown name passed through.
TEST(PasteboardMimeTypesTest, ReadsOfferedMimeTypesAsTheirPasteboardTypes) {
  struct Case {
    const char* name;
    std::string_view mimeType;
    std::optional<std::string_view> type;
  };
  // Several MIME types may lead to one pasteboard type, so this direction cannot simply be
  // inverted; the next test pins what is written for each.
  const std::vector<Case> cases{
      {"UTF-8 text", "text/plain;charset=utf-8", PasteboardType::string},
      {"UTF-8 text spelled otherwise", "text/plain; charset=UTF-8", PasteboardType::string},
      {"Qt's name for every text target", "text/plain", PasteboardType::string},
      {"HTML", "text/html", PasteboardType::html},
      {"RTF", "text/rtf", PasteboardType::rtf},
      {"RTF as LibreOffice names it", "text/richtext", PasteboardType::rtf},
      {"RTF as an application type", "application/rtf", PasteboardType::rtf},
      {"PNG", "image/png", PasteboardType::png},
      {"TIFF", "image/tiff", PasteboardType::tiff},
      {"PDF", "application/pdf", PasteboardType::pdf},
      {"colour", "application/x-color", PasteboardType::color},
      {"the re-copy marker keeps its name", "com.kelva.trovane.recopy", "com.kelva.trovane.recopy"},
      {"the password manager's hint keeps its name", "x-kde-passwordManagerHint", "x-kde-passwordManagerHint"},
      {"an unknown image type keeps its name", "image/bmp", "image/bmp"},
      {"the URI list gives items of its own", "text/uri-list", std::nullopt},
      {"so does GNOME's file list", "x-special/gnome-copied-files", std::nullopt},
      {"selection protocol target", "TARGETS", std::nullopt},
      {"selection protocol target with a digit", "UTF8_STRING", std::nullopt},
      {"Qt's made-up image format", "application/x-qt-image", std::nullopt},
      {"Mozilla's URL alias", "text/x-moz-url", std::nullopt},
  };
  for (const auto& c : cases) {
    // The case name is streamed because the loop goes on after a mismatch, and the values alone
    // would not tell which row failed.
    EXPECT_EQ(PasteboardMimeTypes::type(c.mimeType), c.type) << c.name;
  }
}

TEST(PasteboardMimeTypesTest, WritesKnownTypesUnderTheirMimeTypesAndPrefersTheCharsetText) {
  const auto text = PasteboardMimeTypes::knownMimeTypes(PasteboardType::string);
  // Order is part of the result: the spelling with a charset must come first. The range is copied
  // into a vector so that gtest can compare and print it.
  EXPECT_EQ(std::vector<std::string_view>(text.begin(), text.end()),
            (std::vector<std::string_view>{"text/plain;charset=utf-8", "text/plain"}));
  const auto rtf = PasteboardMimeTypes::knownMimeTypes(PasteboardType::rtf);
  EXPECT_EQ(std::vector<std::string_view>(rtf.begin(), rtf.end()), std::vector<std::string_view>{"text/rtf"});
  // Empty has two meanings here. The marker has no translation, as the first test shows it keeps
  // its own name, while a file URL has none because the URI list carries it.
  EXPECT_TRUE(PasteboardMimeTypes::knownMimeTypes("com.kelva.trovane.recopy").empty());
  EXPECT_TRUE(PasteboardMimeTypes::knownMimeTypes(PasteboardType::fileURL).empty());
  EXPECT_TRUE(PasteboardMimeTypes::isCarriedByUriList(PasteboardType::fileURL));
  EXPECT_TRUE(PasteboardMimeTypes::isCarriedByUriList(PasteboardType::url));
  EXPECT_TRUE(PasteboardMimeTypes::isCarriedByUriList("NSFilenamesPboardType"));
  // The lower rank is the preferred one, so text that states its charset wins over plain text when
  // both are offered.
  EXPECT_LT(PasteboardMimeTypes::readingRank("text/plain;charset=utf-8"), PasteboardMimeTypes::readingRank("text/plain"));
}

TEST(PasteboardUriListTest, NormalizesUrisAsTheyComeIn) {
  struct Case {
    const char* name;
    std::string_view uri;
    std::string_view normalized;
  };
  const std::vector<Case> cases{
      {"file URL as written", "file:///tmp/a%20b", "file:///tmp/a%20b"},
      {"a plain local file URL as a file manager writes it", "file:///home/user/Documents/file-1.txt",
       "file:///home/user/Documents/file-1.txt"},
      {"dots, a colon and a folder's slash as written", "file:///tmp/./a:b/../c/", "file:///tmp/./a:b/../c/"},
      {"file URL without authority", "file:/tmp/a", "file:///tmp/a"},
      {"upper-case scheme without authority", "FILE:/tmp/a", "file:///tmp/a"},
      {"localhost", "file://localhost/tmp/a", "file:///tmp/a"},
      {"raw blank in a file URL", "file:///tmp/a b", "file:///tmp/a%20b"},
      {"raw UTF-8 in a file URL", "file:///tmp/한", "file:///tmp/%ED%95%9C"},
      {"a folder keeps its slash", "file:/tmp/folder/", "file:///tmp/folder/"},
      {"another host stays", "file://server/share/a", "file://server/share/a"},
      {"a broken escape stays", "file:///tmp/%zz", "file:///tmp/%zz"},
      {"a web URL stays", "https://example.org/a?b=c#d", "https://example.org/a?b=c#d"},
      {"blanks in any URL are escaped", "https://example.org/a b", "https://example.org/a%20b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PasteboardUriList::normalized(c.uri), c.normalized) << c.name;
    // Whatever the repair did, the result must still be accepted by Url::parse, even for the row
    // with the broken escape.
    EXPECT_TRUE(Url::parse(PasteboardUriList::normalized(c.uri))) << c.name;
  }
}

TEST(PasteboardUriListTest, ParsesUriListsAndGnomeFileLists) {
  EXPECT_EQ(PasteboardUriList::parse("# a comment\r\nfile:/tmp/a\r\n\r\n  https://example.org/  \r\n/tmp/b c\nnot a uri\nfile:///tmp/last"),
            (std::vector<std::string>{"file:///tmp/a", "https://example.org/", "file:///tmp/b%20c", "file:///tmp/last"}));
  EXPECT_TRUE(PasteboardUriList::parse("").empty());
  // The first line is the verb, not an item. The web URL is dropped, since this format yields
  // files alone.
  EXPECT_EQ(PasteboardUriList::parseGnomeCopiedFiles("cut\nfile:///tmp/a\nfile:/tmp/b\nhttps://example.org/\n"),
            (std::vector<std::string>{"file:///tmp/a", "file:///tmp/b"}));

  const std::vector<std::string> uris{"file:///tmp/a", "https://example.org/"};
  EXPECT_EQ(PasteboardUriList::format(uris), "file:///tmp/a\r\nhttps://example.org/\r\n");
  // Writing and reading back must give the same list, so the CRLF after the last URI may not turn
  // into an extra empty entry.
  EXPECT_EQ(PasteboardUriList::parse(PasteboardUriList::format(uris)), uris);
  // Unlike the URI list, this format starts with a verb, separates with a bare LF and has no line
  // end after the last file.
  EXPECT_EQ(PasteboardUriList::formatGnomeCopiedFiles({"file:///tmp/a", "file:///tmp/b"}), "copy\nfile:///tmp/a\nfile:///tmp/b");
}

}  // namespace
}  // namespace trovane
