// Every Korean text key written in the program has an English member, and every member
// still belongs to a key in the program.
#include "core/model/AppLocalization.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <vector>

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

// Calls `visit` with the place (relative to the source folder) and the contents of every source
// file of the program's core, platform and application.
void forEachProgramSource(const std::function<void(const std::string&, const std::string&)>& visit) {
  for (const char* top : {"core", "platform", "app"}) {
    const fs::path root = fs::path(TROVANE_SOURCE_DIR) / top;
    if (!fs::exists(root)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      const auto extension = entry.path().extension();
      if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
      std::ifstream file(entry.path(), std::ios::binary);
      std::stringstream contents;
      contents << file.rdbuf();
      visit(entry.path().lexically_relative(TROVANE_SOURCE_DIR).string(), contents.str());
    }
  }
}

// Keys written as L("..."), LocalizedText("..."), LocalizedText{"..."} or LocalizedText::format("...".
std::map<std::string, std::string> keysInProgram() {
  static const std::regex keyCall(R"re((?:\bL|\bLocalizedText(?:::format)?)\s*[({]\s*"((?:[^"\\]|\\.)*)")re");
  std::map<std::string, std::string> keys;  // key -> first place it was seen
  forEachProgramSource([&](const std::string& place, const std::string& contents) {
    const std::string code = withoutComments(contents);
    for (std::sregex_iterator it(code.begin(), code.end(), keyCall), end; it != end; ++it) {
      const std::string key = unescaped((*it)[1].str());
      if (containsHangul(key)) keys.emplace(key, place);
    }
  });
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

// The string literals of a piece of C++, adjacent literals joined as the compiler joins them.
// Comments, character literals, digit separators and raw strings are stepped over as the
// compiler reads them; a raw string's text is taken as it stands.
std::vector<std::string> stringLiteralsIn(const std::string& code) {
  std::vector<std::string> literals;
  bool joinWithPrevious = false;
  std::size_t i = 0;
  const auto at = [&](std::size_t k) { return k < code.size() ? code[k] : '\0'; };
  while (i < code.size()) {
    const char c = code[i];
    if (c == '/' && at(i + 1) == '/') {
      i = code.find('\n', i);
      if (i == std::string::npos) break;
      continue;
    }
    if (c == '/' && at(i + 1) == '*') {
      i = code.find("*/", i + 2);
      if (i == std::string::npos) break;
      i += 2;
      continue;
    }
    if (c == '\'') {
      const bool separator = i > 0 && std::isalnum(static_cast<unsigned char>(code[i - 1]));
      ++i;
      if (!separator) {
        while (i < code.size() && code[i] != '\'') i += code[i] == '\\' ? 2 : 1;
        ++i;
      }
      joinWithPrevious = false;
      continue;
    }
    std::string text;
    if (c == 'R' && at(i + 1) == '"' && (i == 0 || !std::isalnum(static_cast<unsigned char>(code[i - 1])))) {
      const std::size_t open = code.find('(', i + 2);
      const std::string close = ")" + code.substr(i + 2, open - i - 2) + "\"";
      const std::size_t closed = code.find(close, open);
      text = code.substr(open + 1, closed - open - 1);
      i = closed + close.size();
    } else if (c == '"') {
      std::string escaped;
      for (++i; i < code.size() && code[i] != '"'; ++i) {
        escaped.push_back(code[i]);
        if (code[i] == '\\') escaped.push_back(code[++i]);
      }
      ++i;
      text = unescaped(escaped);
    } else {
      if (!std::isspace(static_cast<unsigned char>(c))) joinWithPrevious = false;
      ++i;
      continue;
    }
    if (joinWithPrevious) {
      literals.back() += text;
    } else {
      literals.push_back(text);
    }
    joinWithPrevious = true;
  }
  return literals;
}

std::map<std::string, std::string> koreanLiteralsInProgram() {
  std::map<std::string, std::string> literals;  // literal -> first place it was seen
  forEachProgramSource([&](const std::string& place, const std::string& contents) {
    for (const auto& literal : stringLiteralsIn(contents)) {
      if (containsHangul(literal)) literals.emplace(literal, place);
    }
  });
  return literals;
}

TEST(EnglishTableCoverageTest, LiteralsAreFoundWhereverTheyAreWritten) {
  const std::string code =
      "const char* key = rank == 1 ? \"복사 (가장 최근): {0}\" : \"복사: {0}\"; // \"주석\"\n"
      "L(\"첫 줄 \"\n  \"둘째 줄\"); char q = '\"'; int n = 64'000; /* \"무시\" */\n"
      "auto p = R\"re(\"(a)\")re\"; auto e = \"a\\\"b\";";
  EXPECT_EQ(stringLiteralsIn(code),
            (std::vector<std::string>{"복사 (가장 최근): {0}", "복사: {0}", "첫 줄 둘째 줄", "\"(a)\"", "a\"b"}));
}

TEST(EnglishTableCoverageTest, EveryKoreanLiteralTheProgramCanShowHasAnEnglishMember) {
  // Korean that is data, not interface text: a language's own name is shown as it is.
  const std::set<std::string> notInterfaceText{"한국어"};
  const auto table = sourceTable();
  const auto literals = koreanLiteralsInProgram();
  ASSERT_FALSE(literals.empty());
  // The Korean display table holds only the Korean wording of keys the program renders elsewhere
  // (checked there), and a desktop entry's "[ko]=" lines sit beside its own English ones.
  const std::set<std::string> koreanOnlyFiles{"core/model/KoreanDisplayTable.cpp"};
  for (const auto& [literal, place] : literals) {
    if (notInterfaceText.count(literal) || koreanOnlyFiles.count(place)) continue;
    if (literal.find("[ko]=") != std::string::npos) continue;
    EXPECT_TRUE(table.count(literal)) << "No English for \"" << literal << "\" (in " << place << ")";
  }
}

TEST(EnglishTableCoverageTest, CommentsAreNotScannedForKeys) {
  const std::string code = "a = \"//not a comment\"; // L(\"무시\")\n/* LocalizedText(\"무시\") */ b;";
  EXPECT_EQ(withoutComments(code), "a = \"//not a comment\"; \n b;");
}

}  // namespace
}  // namespace trovane
