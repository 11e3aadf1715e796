/*
 * Checks a JSON writer and reader against exact texts, expected errors and a general JSON library.
 * The writer appends compact text to a string or hands it in pieces to a callback. Reading has two
 * steps: a parse of the whole text, then typed access to its values. Faults in the text itself
 * surface in the first step with an empty path, while wrong types and missing keys surface in the
 * second with the path of the place concerned.
 */
#include "core/model/JsonCoding.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace trovane {
namespace {

using Kind = JsonDecodingError::Kind;

std::string jsonQuoted(std::string_view text) {
  std::string out;
  JsonWriter::appendQuoted(out, text);
  return out;
}

TEST(JsonWriterTest, WritesCompactMembersInTheOrderGiven) {
  std::string out;
  JsonWriter writer(out);
  // Calls mirror the nesting: a key comes before each value in an object and before none in an
  // array. The writer sets the commas itself, also after an empty object or array.
  writer.beginObject();
  writer.key("version").integer(4);
  writer.key("entries").beginArray();
  // The UUID is given in lower case and written in upper case.
  writer.beginObject().key("id").uuid(*Uuid::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f")).endObject();
  writer.beginObject().endObject();
  writer.endArray();
  writer.key("a").strings({"x", "y"});
  writer.key("b").beginArray().endArray();
  writer.key("url").url(*Url::fileUrl("/tmp/with space"));
  // Four bytes fill one Base64 group and start a second, hence `Zm9vYg==` with two padding
  // characters.
  writer.key("data").bytes(std::vector<std::uint8_t>{'f', 'o', 'o', 'b'});
  writer.key("flag").boolean(false);
  // A detour through a double would round this value, so the exact digits show that integers are
  // written as integers.
  writer.key("size").unsignedInteger(std::numeric_limits<std::uint64_t>::max());
  writer.key("min").integer(std::numeric_limits<std::int64_t>::min());
  writer.endObject();
  EXPECT_EQ(out,
            R"({"version":4,"entries":[{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"},{}],"a":["x","y"],"b":[],)"
            R"("url":"file:///tmp/with%20space","data":"Zm9vYg==","flag":false,"size":18446744073709551615,)"
            R"("min":-9223372036854775808})");
}

TEST(JsonWriterTest, EscapesTextAndRepairsIllFormedUtf8) {
  const struct {
    // A row holding a NUL passes its length, here 9, since a plain literal would end after `nul`.
    std::string text;
    // Each ill-formed stretch turns into U+FFFD. The encoded surrogate `ED A0 80` gives three,
    // because `A0` cannot follow `ED`, while the cut `E2 82` is a valid beginning and gives one.
    // Control characters are escaped; the slash and U+2028 are left as they are.
    std::string json;
  } cases[] = {
      {"plain", "\"plain\""},
      {"quote \" and \\ back", R"("quote \" and \\ back")"},
      {"line\nfeed\r\ttab\b\f", R"("line\nfeed\r\ttab\b\f")"},
      {std::string("nul\0one\x01\x1f", 9), R"("nul\u0000one\u0001\u001f")"},
      {"/slash/", "\"/slash/\""},
      {"한국어 😀 e\u0301 \u2028", "\"한국어 😀 e\u0301 \u2028\""},
      {"bad \xff end", "\"bad \uFFFD end\""},
      {"cut \xED\xA0\x80 surrogate", "\"cut \uFFFD\uFFFD\uFFFD surrogate\""},
      {"truncated \xE2\x82", "\"truncated \uFFFD\""},
      {"overlong \xC0\xAF and \"", "\"overlong \uFFFD\uFFFD and \\\"\""},
  };
  for (const auto& c : cases) {
    const std::string json = jsonQuoted(c.text);
    EXPECT_EQ(json, c.json) << c.text;
    // Whatever the input, the output is JSON that reads back.
    EXPECT_NO_THROW((void)JsonReader::parse(json)) << json;
  }
}

TEST(JsonWriterTest, NumbersReadBackExactly) {
  // The values reach from the smallest positive double, 5e-324, to the largest, so a digit too few
  // on writing would show up as a different `Date`.
  for (const double value : {0.0, -0.0, 1.5, 694224000.0, 694224000.123456789, -978307200.0, 1e300, 5e-324,
                             std::numeric_limits<double>::max()}) {
    std::string out;
    JsonWriter(out).date(Date{value});
    auto parsed = JsonReader::parse(out);
    EXPECT_EQ(JsonReader(parsed).date(), Date{value}) << out;
  }
  std::string out;
  // JSON has no form for NaN or infinity, so the writer throws instead of producing text that
  // could not be read back.
  EXPECT_THROW(JsonWriter(out).number(std::numeric_limits<double>::quiet_NaN()), JsonEncodingError);
  // Everyday numbers are written as plain decimals, the way the platform's encoder writes them.
  const struct {
    // Whole numbers get no `.0`, and a value as large as 1e20 changes to exponent form.
    double value;
    const char* text;
  } forms[] = {{694000000.0, "694000000"}, {0.0, "0"},           {-978307200.0, "-978307200"}, {1.5, "1.5"},
               {0.0001, "0.0001"},         {1e20, "1e+20"},      {694224000.25, "694224000.25"}};
  for (const auto& form : forms) {
    std::string text;
    JsonWriter(text).number(form.value);
    EXPECT_EQ(text, form.text);
  }
  EXPECT_THROW(JsonWriter(out).number(std::numeric_limits<double>::infinity()), JsonEncodingError);
}

// Reads `json` with `read` and returns the error it raised.
template <typename Read>
std::optional<JsonDecodingError> errorOf(const std::string& json, Read read) {
  try {
    // Parsing sits inside the `try` too, so malformed text and a wrongly typed value are returned
    // the same way. Exceptions of other types pass through.
    auto value = JsonReader::parse(json);
    read(JsonReader(value));
  } catch (const JsonDecodingError& error) {
    return error;
  }
  return std::nullopt;
}

TEST(JsonReaderTest, ReportsTheKindAndPathOfEachFault) {
  // The members are read in the order `id`, `when`, `n`, and the first fault ends the walk, so a
  // row for a later member needs valid earlier ones.
  const auto readAll = [](const JsonReader& root) {
    root.member("list").forEachElement([](const JsonReader& element) {
      (void)element.member("id").uuid();
      if (const auto when = element.optionalMember("when")) (void)when->date();
      (void)element.member("n").integer();
    });
  };
  const struct {
    const char* json;
    Kind kind;
    // A missing `id` is reported at `list[0]`, the element that lacks it, but a bad one at
    // `list[0].id`. `1e400` exceeds a double and fails while parsing, so its path is empty; `1e30`
    // parses and fails when read as an integer, at `list[0].n`.
    const char* path;
  } cases[] = {
      {"", Kind::dataCorrupted, ""},
      {"{\"list\":[", Kind::dataCorrupted, ""},
      {"[]", Kind::typeMismatch, ""},
      {"{}", Kind::keyNotFound, ""},
      {R"({"list":null})", Kind::valueNotFound, "list"},
      {R"({"list":{}})", Kind::typeMismatch, "list"},
      {R"({"list":[{"n":1}]})", Kind::keyNotFound, "list[0]"},
      {R"({"list":[{"id":7,"n":1}]})", Kind::typeMismatch, "list[0].id"},
      {R"({"list":[{"id":"not-a-uuid","n":1}]})", Kind::dataCorrupted, "list[0].id"},
      {R"({"list":[{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","n":1},{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","when":"x","n":1}]})",
       Kind::typeMismatch, "list[1].when"},
      {R"({"list":[{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","n":1.5}]})", Kind::dataCorrupted, "list[0].n"},
      {R"({"list":[{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","n":1e30}]})", Kind::dataCorrupted, "list[0].n"},
      {R"({"list":[{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","n":9223372036854775808}]})", Kind::dataCorrupted,
       "list[0].n"},
      {R"({"list":[{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","n":true}]})", Kind::typeMismatch, "list[0].n"},
      {R"({"list":[{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","when":1e400,"n":1}]})", Kind::dataCorrupted, ""},
      {"{\"list\":[],\"x\":\"\xff\"}", Kind::dataCorrupted, ""},
  };
  for (const auto& c : cases) {
    const auto error = errorOf(c.json, readAll);
    // This has to stop the test on failure, because the next lines dereference `error`.
    ASSERT_TRUE(error) << c.json;
    EXPECT_EQ(error->kind(), c.kind) << c.json << " -> " << error->what();
    EXPECT_EQ(error->codingPath(), c.path) << c.json << " -> " << error->what();
  }
  // The accepted text gathers what is tolerated: a lower-case UUID, null for an optional member,
  // `5.0` as an integer and a member that nobody reads.
  EXPECT_FALSE(errorOf(R"({"list":[{"id":"e621e1f8-c36c-495a-93fc-0c247a3e6e5f","when":null,"n":5.0}],"other":[1]})",
                       readAll));
}

TEST(JsonReaderTest, IntegersMustFitTheirType) {
  const struct {
    const char* json;
    // An empty expectation in either column means that the accessor must throw. So `-1` fits the
    // signed type alone, 18446744073709551615 the unsigned one alone, and one more fits neither.
    // `4.0` counts as 4 because it is whole; `0.5` is refused.
    std::optional<std::int64_t> signedValue;
    std::optional<std::uint64_t> unsignedValue;
  } cases[] = {
      {"0", 0, 0u},
      {"-1", -1, std::nullopt},
      {"4.0", 4, 4u},
      {"-9223372036854775808", std::numeric_limits<std::int64_t>::min(), std::nullopt},
      {"9223372036854775807", std::numeric_limits<std::int64_t>::max(), 9223372036854775807u},
      {"18446744073709551615", std::nullopt, std::numeric_limits<std::uint64_t>::max()},
      {"18446744073709551616", std::nullopt, std::nullopt},
      {"0.5", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    auto value = JsonReader::parse(c.json);
    // One parsed value serves both reads below, so reading an integer must not use it up.
    const JsonReader reader(value);
    if (c.signedValue) {
      EXPECT_EQ(reader.integer(), *c.signedValue) << c.json;
    } else {
      EXPECT_THROW((void)reader.integer(), JsonDecodingError) << c.json;
    }
    if (c.unsignedValue) {
      EXPECT_EQ(reader.unsignedInteger(), *c.unsignedValue) << c.json;
    } else {
      EXPECT_THROW((void)reader.unsignedInteger(), JsonDecodingError) << c.json;
    }
  }
}

TEST(JsonReaderTest, TextValuesDecodeStrictly) {
  auto value = JsonReader::parse(R"({"url":"file:///tmp/a%20b","rel":"tmp/a","b64":"Zm9v","bad64":"Zm9","list":["a",1]})");
  const JsonReader root(value);
  EXPECT_EQ(root.member("url").url().path(), "/tmp/a b");
  // Text without a scheme is not accepted as a URL.
  EXPECT_THROW((void)root.member("rel").url(), JsonDecodingError);
  EXPECT_EQ(root.member("b64").bytes(), "foo");
  // `Zm9` has three characters and no padding to complete the group of four, so it is refused
  // instead of being decoded in part.
  EXPECT_THROW((void)root.member("bad64").bytes(), JsonDecodingError);
  // One element that is not text fails the list as a whole.
  EXPECT_THROW((void)root.member("list").takeStrings(), JsonDecodingError);
  EXPECT_FALSE(root.optionalMember("missing"));
  EXPECT_TRUE(root.hasMember("url"));
}

// What a reader built on a general JSON library made of a stored integer: its exact value when
// the library kept the token as a 64-bit integer, else the double when that is a whole number.
std::optional<std::int64_t> libraryInteger(const nlohmann::json& value) {
  // The unsigned test must come first: the library also answers yes to `is_number_integer` for
  // unsigned values, and one above INT64_MAX would then come out as a wrong signed number.
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number <= static_cast<std::uint64_t>(INT64_MAX)) return static_cast<std::int64_t>(number);
    return std::nullopt;
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  const double number = value.get<double>();
  // The upper bound is exclusive because 2^63 is a double but does not fit the signed type, so
  // casting it would be undefined. The lower bound is inclusive: -9223372036854775809 has already
  // been rounded to -2^63 and gives the smallest integer.
  if (number >= -9223372036854775808.0 && number < 9223372036854775808.0 && std::trunc(number) == number) {
    return static_cast<std::int64_t>(number);
  }
  return std::nullopt;
}

// Stored documents were read with a general JSON library before; the reader must accept exactly
// the texts it accepted and give the same values (within its bounds of size and depth).
TEST(JsonReaderTest, AcceptsWhatAStrictParserAcceptsWithTheSameValues) {
  // Values are compared under the key `v`; texts without it, or with no object at the top, are
  // checked for acceptance alone. When `v` is repeated, the library keeps the last value, so
  // `{"v":1,"v":2}` has to read as 2.
  const std::string texts[] = {
      // Text values, escapes and UTF-8.
      R"({"v":"plain"})", R"({"v":""})", R"({"v":"esc \n\t\"\\\/\b\f\r"})", R"({"v":"\u0041\u00e9\u4E2D\u0000x"})",
      R"({"v":"\ud83d\ude00 pair"})", R"({"v":"\ud800"})", R"({"v":"\udc00"})", R"({"v":"\ud800\u0041"})",
      R"({"v":"\ud800\\udc00"})", R"({"v":"\uZZZZ"})", R"({"v":"\u12"})", R"({"v":"\x"})", R"({"v":"\)",
      "{\"v\":\"raw \x01 control\"}", "{\"v\":\"raw \t tab\"}", "{\"v\":\"del \x7f\"}", "{\"v\":\"bad \xc3\x28\"}",
      "{\"v\":\"surrogate \xed\xa0\x80\"}", "{\"v\":\"overlong \xc0\xaf\"}", "{\"v\":\"beyond \xf4\x90\x80\x80\"}",
      "{\"v\":\"한국어 😀 e\xcc\x81\"}", "{\"v\":\"cut \xe2\x82\"}",
      // Numbers.
      R"({"v":0})", R"({"v":-0})", R"({"v":-0.0})", R"({"v":01})", R"({"v":-})", R"({"v":1.})", R"({"v":.5})",
      R"({"v":+1})", R"({"v":1e5})", R"({"v":1E+5})", R"({"v":2.5e-3})", R"({"v":1e-400})", R"({"v":1e400})",
      R"({"v":-1e400})", R"({"v":1e})", R"({"v":1e+})", R"({"v":0e0})", R"({"v":18446744073709551615})",
      R"({"v":18446744073709551616})", R"({"v":-9223372036854775808})", R"({"v":-9223372036854775809})",
      R"({"v":123456789012345678901234567890})", R"({"v":694224000.123456789})", R"({"v":4.0})",
      "{\"v\":1" + std::string(400, '0') + "}", "{\"v\":0." + std::string(400, '0') + "1e400}",
      // Literals and structure.
      R"({"v":true})", R"({"v":false})", R"({"v":null})", R"({"v":tru})", R"({"v":True})", R"({"v":NaN})",
      R"({"v":nul})", "  {\"v\":1}\r\n\t ", "\xEF\xBB\xBF{\"v\":1}", "\xEF\xBB{\"v\":1}", R"({"v":1}x)", R"({"v":1,})",
      R"({,"v":1})", R"({"v" 1})", R"({"v":1}{)", R"({"v":[1,]})", R"({"v":[1 2]})", "\v{\"v\":1}", R"({"v":1,"v":2})",
      R"({"v":"a","v":{"w":[]}})", R"({"\u0076":3})", R"(/*c*/{"v":1})", R"({"v":[[],{},[{}]]})", R"({'v':1})",
      "", " ", "{", "}", "[]", "\"text\"", "7", "null",
      // A NUL byte ends the text, whatever follows it.
      std::string("{\"v\":1}\0", 8), std::string("{\"v\":1} \0\xff{", 11), std::string("{\"v\":\0 1}", 10),
      std::string("{\"v\":\"a\0b\"}", 12),
  };
  for (const auto& text : texts) {
    // With exceptions turned off, the library marks a refused text as discarded instead of
    // throwing.
    const auto expected = nlohmann::json::parse(text, nullptr, false);
    // The optional lets the document be created inside the `try` and still be there after it.
    std::optional<JsonDocument> document;
    try {
      document.emplace(JsonReader::parse(text));
    } catch (const JsonDecodingError& error) {
      EXPECT_TRUE(expected.is_discarded()) << "refused: " << text << " -> " << error.what();
      EXPECT_EQ(error.kind(), Kind::dataCorrupted) << text;
      EXPECT_EQ(error.codingPath(), "") << text;
      continue;
    }
    // Getting here means that the reader took the text, so the library must have taken it too; the
    // `catch` above checks the opposite case.
    ASSERT_FALSE(expected.is_discarded()) << "accepted: " << text;
    const JsonReader root(*document);
    if (!expected.is_object() || !expected.contains("v")) continue;
    const auto& value = expected["v"];
    const auto member = root.optionalMember("v");
    // A null counts as an absent member. None of the branches below applies to null, so an empty
    // `member` is not dereferenced.
    ASSERT_EQ(member.has_value(), !value.is_null()) << text;
    if (value.is_string()) {
      EXPECT_EQ(member->takeString(), value.get<std::string>()) << text;
    } else if (value.is_number()) {
      const double number = member->number();
      // `-0.0 == 0.0` is true, so the sign is compared separately; otherwise a lost minus would go
      // unnoticed.
      EXPECT_TRUE(number == value.get<double>() && std::signbit(number) == std::signbit(value.get<double>())) << text;
      const auto integer = libraryInteger(value);
      if (integer) {
        EXPECT_EQ(member->integer(), *integer) << text;
      } else {
        EXPECT_THROW((void)member->integer(), JsonDecodingError) << text;
      }
    } else if (value.is_boolean()) {
      EXPECT_EQ(member->boolean(), value.get<bool>()) << text;
    } else if (value.is_object()) {
      // The one object found under `v` is `{"w":[]}`, which replaces the earlier text `a`, so an
      // empty `w` can be expected here.
      EXPECT_EQ(member->member("w").elementCount(), 0u) << text;
    } else if (value.is_array()) {
      EXPECT_EQ(member->elementCount(), value.size()) << text;
    }
  }
}

TEST(JsonReaderTest, RefusesTextBeyondItsBoundsBeforeLookingAtIt) {
  const struct {
    const char* name;
    std::string text;
    // Size in bytes comes first, then depth. `{"v":"12345678"}` is exactly 16 bytes, and one more
    // digit makes 17. Objects and arrays count alike for depth: two objects around three arrays
    // make five levels against the four allowed.
    JsonLimits limits;
    // In the last row, 100000 brackets stay below the size limit of 1048576 bytes but go far
    // beyond 64 levels.
    bool reads;
  } cases[] = {
      {"as large as allowed", R"({"v":"12345678"})", {16, 4}, true},
      {"one byte larger", R"({"v":"123456789"})", {16, 4}, false},
      {"as deep as allowed", "[[[[]]]]", {64, 4}, true},
      {"one level deeper", "[[[[[]]]]]", {64, 4}, false},
      {"deeper inside an object", R"({"a":{"b":[[[]]]}})", {64, 4}, false},
      {"deep but unclosed", std::string(100000, '['), {1 << 20, 64}, false},
  };
  for (const auto& c : cases) {
    try {
      (void)JsonDocument::parse(c.text, c.limits);
      EXPECT_TRUE(c.reads) << c.name;
    } catch (const JsonDecodingError& error) {
      EXPECT_FALSE(c.reads) << c.name << ": " << error.what();
      EXPECT_EQ(error.kind(), Kind::dataCorrupted) << c.name;
      EXPECT_EQ(error.codingPath(), "") << c.name;
    }
  }
}

// A long document goes through the stream in pieces no larger than the buffer, except long runs
// of plain text, and comes out byte for byte as the string form.
TEST(JsonWriterTest, StreamsTheSameBytesAsTheStringForm) {
  // Two runs longer than the 300-byte buffer stand on both sides of characters that need escaping,
  // and a three-byte character ends the text.
  const std::string longText = std::string(5000, 'a') + "\"\n" + std::string(3000, 'b') + "한";
  // 4000 bytes become 1334 Base64 groups, or 5336 characters, far more than the buffer holds at
  // one time.
  const std::string bytes(4000, '\x7f');
  // One sequence of calls drives both writers, so a difference in the output must come from the
  // way it is delivered.
  const auto write = [&](JsonWriter& writer) {
    writer.beginObject().key("text").string(longText).key("data").bytes(bytes).key("list").strings({"x", longText});
    writer.key("n").number(1.5).key("bad").string("\xff").endObject();
  };
  std::string expected;
  {
    JsonWriter writer(expected);
    write(writer);
  }
  std::string streamed;
  std::size_t largestPiece = 0;
  JsonWriter writer(300, [&](std::string_view piece) {
    streamed.append(piece);
    // Pieces of 3000 bytes or more are left out of the measure, since the shorter of the long runs
    // has 3000 letters; the other pieces must fit the buffer.
    if (piece.size() < 3000) largestPiece = std::max(largestPiece, piece.size());
  });
  write(writer);
  // Text may still wait in the buffer after the last call, and without `finish` the end of the
  // document could be absent from `streamed`.
  writer.finish();
  EXPECT_EQ(streamed, expected);
  EXPECT_LE(largestPiece, 300u);
  auto parsed = JsonReader::parse(expected);
  EXPECT_EQ(JsonReader(parsed).member("text").takeString(), longText);
  EXPECT_EQ(JsonReader(parsed).member("data").bytes(), bytes);
}

}  // namespace
}  // namespace trovane
