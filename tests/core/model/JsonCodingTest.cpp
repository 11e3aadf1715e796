#include "core/model/JsonCoding.h"

#include <gtest/gtest.h>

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
  writer.beginObject();
  writer.key("version").integer(4);
  writer.key("entries").beginArray();
  writer.beginObject().key("id").uuid(*Uuid::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f")).endObject();
  writer.beginObject().endObject();
  writer.endArray();
  writer.key("a").strings({"x", "y"});
  writer.key("b").beginArray().endArray();
  writer.key("url").url(*Url::fileUrl("/tmp/with space"));
  writer.key("data").bytes(std::vector<std::uint8_t>{'f', 'o', 'o', 'b'});
  writer.key("flag").boolean(false);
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
    std::string text;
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
  for (const double value : {0.0, -0.0, 1.5, 694224000.0, 694224000.123456789, -978307200.0, 1e300, 5e-324,
                             std::numeric_limits<double>::max()}) {
    std::string out;
    JsonWriter(out).date(Date{value});
    auto parsed = JsonReader::parse(out);
    EXPECT_EQ(JsonReader(parsed).date(), Date{value}) << out;
  }
  std::string out;
  EXPECT_THROW(JsonWriter(out).number(std::numeric_limits<double>::quiet_NaN()), JsonEncodingError);
  // Everyday numbers are written as plain decimals, the way the platform's encoder writes them.
  const struct {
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
    auto value = JsonReader::parse(json);
    read(JsonReader(value));
  } catch (const JsonDecodingError& error) {
    return error;
  }
  return std::nullopt;
}

TEST(JsonReaderTest, ReportsTheKindAndPathOfEachFault) {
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
    ASSERT_TRUE(error) << c.json;
    EXPECT_EQ(error->kind(), c.kind) << c.json << " -> " << error->what();
    EXPECT_EQ(error->codingPath(), c.path) << c.json << " -> " << error->what();
  }
  EXPECT_FALSE(errorOf(R"({"list":[{"id":"e621e1f8-c36c-495a-93fc-0c247a3e6e5f","when":null,"n":5.0}],"other":[1]})",
                       readAll));
}

TEST(JsonReaderTest, IntegersMustFitTheirType) {
  const struct {
    const char* json;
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
  EXPECT_THROW((void)root.member("rel").url(), JsonDecodingError);
  EXPECT_EQ(root.member("b64").bytes(), "foo");
  EXPECT_THROW((void)root.member("bad64").bytes(), JsonDecodingError);
  EXPECT_THROW((void)root.member("list").takeStrings(), JsonDecodingError);
  EXPECT_FALSE(root.optionalMember("missing"));
  EXPECT_TRUE(root.hasMember("url"));
}

}  // namespace
}  // namespace trovane
