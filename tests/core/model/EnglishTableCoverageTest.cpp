// Every Korean text key written in the program has an English member, and every member
// still belongs to a key in the program.
#include "core/model/AppLocalization.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace trovane {
namespace {

namespace fs = std::filesystem;

// Blanks comments so that examples in them are not taken for keys; literals are kept.
std::string withoutComments(const std::string& source) {
  std::string out;
  out.reserve(source.size());
  enum { code, string, character, lineComment, blockComment } state = code;
  for (std::size_t i = 0; i < source.size(); ++i) {
    const char c = source[i];
    const char next = i + 1 < source.size() ? source[i + 1] : '\0';
    switch (state) {
      case code:
        if (c == '/' && next == '/') {
          state = lineComment;
          ++i;
          continue;
        }
        if (c == '/' && next == '*') {
          state = blockComment;
          ++i;
          continue;
        }
        if (c == '"') state = string;
        if (c == '\'') state = character;
        out.push_back(c);
        break;
      case string:
      case character:
        out.push_back(c);
        if (c == '\\') {
          out.push_back(next);
          ++i;
        } else if ((state == string && c == '"') || (state == character && c == '\'')) {
          state = code;
        }
        break;
      case lineComment:
        if (c == '\n') {
          state = code;
          out.push_back(c);
        }
        break;
      case blockComment:
        if (c == '*' && next == '/') {
          state = code;
          ++i;
        }
        break;
    }
  }
  return out;
}

std::string unescaped(const std::string& literal) {
  std::string out;
  for (std::size_t i = 0; i < literal.size(); ++i) {
    if (literal[i] != '\\' || i + 1 == literal.size()) {
      out.push_back(literal[i]);
      continue;
    }
    const char e = literal[++i];
    out.push_back(e == 'n' ? '\n' : e == 't' ? '\t' : e);
  }
  return out;
}

bool containsHangul(const std::string& text) {
  // Hangul syllables (EA B0 80 .. ED 9E A3) and jamo (E1 84..E1 87, E3 84..E3 86) in UTF-8.
  for (std::size_t i = 0; i + 2 < text.size(); ++i) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    const auto b1 = static_cast<unsigned char>(text[i + 1]);
    if (b0 >= 0xEA && b0 <= 0xED) return true;
    if (b0 == 0xE1 && b1 >= 0x84 && b1 <= 0x87) return true;
    if (b0 == 0xE3 && b1 >= 0x84 && b1 <= 0x86) return true;
  }
  return false;
}

// Keys written as L("..."), LocalizedText("..."), LocalizedText{"..."} or LocalizedText::format("...".
std::map<std::string, std::string> keysInProgram() {
  static const std::regex keyCall(R"re((?:\bL|\bLocalizedText(?:::format)?)\s*[({]\s*"((?:[^"\\]|\\.)*)")re");
  std::map<std::string, std::string> keys;  // key -> first place it was seen
  for (const char* top : {"core", "platform", "app"}) {
    const fs::path root = fs::path(TROVANE_SOURCE_DIR) / top;
    if (!fs::exists(root)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      const auto extension = entry.path().extension();
      if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
      std::ifstream file(entry.path(), std::ios::binary);
      std::stringstream contents;
      contents << file.rdbuf();
      const std::string code = withoutComments(contents.str());
      for (std::sregex_iterator it(code.begin(), code.end(), keyCall), end; it != end; ++it) {
        const std::string key = unescaped((*it)[1].str());
        if (containsHangul(key)) keys.emplace(key, entry.path().lexically_relative(TROVANE_SOURCE_DIR).string());
      }
    }
  }
  return keys;
}

std::set<std::string> placeholders(const std::string& text) {
  static const std::regex group(R"(\{([0-9]+)\})");
  std::set<std::string> found;
  for (std::sregex_iterator it(text.begin(), text.end(), group), end; it != end; ++it) found.insert((*it)[1].str());
  return found;
}

AppLocalization::EnglishTable sourceTable() {
  const auto path = fs::path(TROVANE_SOURCE_DIR) / "core/resources/Trovane_TrovaneCore.bundle/English.json";
  auto table = AppLocalization::loadTable(path.string());
  if (!table) ADD_FAILURE() << path << " is not a flat JSON object of strings";
  return table.value_or(AppLocalization::EnglishTable{});
}

TEST(EnglishTableCoverageTest, EveryKoreanKeyInTheProgramHasAnEnglishMember) {
  const auto table = sourceTable();
  const auto keys = keysInProgram();
  ASSERT_FALSE(keys.empty());
  for (const auto& [key, place] : keys) {
    const auto found = table.find(key);
    if (found == table.end()) {
      ADD_FAILURE() << "No English for \"" << key << "\" (used in " << place << ")";
      continue;
    }
    EXPECT_FALSE(found->second.empty()) << key;
    EXPECT_FALSE(containsHangul(found->second)) << "English for \"" << key << "\" still holds Korean";
    for (const auto& index : placeholders(found->second)) {
      EXPECT_TRUE(placeholders(key).count(index)) << "English for \"" << key << "\" uses {" << index << "}, which its key lacks";
    }
  }
}

TEST(EnglishTableCoverageTest, EveryEnglishMemberStillHasAKeyInTheProgram) {
  const auto keys = keysInProgram();
  for (const auto& [key, english] : sourceTable()) {
    EXPECT_TRUE(keys.count(key)) << "English.json holds \"" << key << "\", which the program no longer renders";
  }
}

TEST(EnglishTableCoverageTest, CommentsAreNotScannedForKeys) {
  const std::string code = "a = \"//not a comment\"; // L(\"무시\")\n/* LocalizedText(\"무시\") */ b;";
  EXPECT_EQ(withoutComments(code), "a = \"//not a comment\"; \n b;");
}

}  // namespace
}  // namespace trovane
