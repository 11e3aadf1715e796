/*
 * Tests the property list codec in both forms, binary and XML, from exact round trips to input
 * that must be refused. Sound data is checked against independent parties: bytes written by
 * plistlib are decoded, and libplist reads what the codec encodes. Damaged or excessive data is
 * assembled byte by byte with small builders, or as repetitive XML, and has to give no value. One
 * case runs in a child process under a memory limit, so that a decoder reserving too much shows up
 * as an exit status.
 */
#include "platform/posix/PropertyListCodec.h"
#include "tests/support/HostilePropertyLists.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <limits>
#include <new>

namespace trovane {
namespace {

// Takes two digits per byte; a single digit left at the end is ignored.
std::string fromHex(std::string_view hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return bytes;
}

// A binary property list written by Python's plistlib (an independent writer), which shares
// equal values between references and counts 16 dictionary members with an integer object.
const std::string plistlibFixture = fromHex(
    "62706c6973743030df10100102030405060708090a0b0c0d0e0f1011121314151617181d1e1f23242526275362696754"
    "626f6f6c5464617461546461746555656d7074795468756765566b6f7265616e546c697374546c6f6e67586e65676174"
    "697665566e6573746564526e6f547265616c55736d616c6c54746578745375696413000001000000000009430001fe33"
    "41c5f45cac8fcd6850140000000000000000ffffffffffffffff65c124c8150020d83dde42a3191a1b10015374776fa1"
    "1c23400c0000000000005f1014787878787878787878787878787878787878787813ffffffffffffffd6d1202155696e"
    "6e6572d12212546465657008233fb999999999999a100755706c61696e81012c0008002b002f00340039003e00440049"
    "00500055005a0063006a006d00720078007d0081008a008b008f0098009900aa00b500b900bb00bf00c100ca00e100ea"
    "00ed00f300f600fb00fc01050107010d0000000000000201000000000000002800000000000000000000000000000110");

// Writes the low `size` bytes of the value, highest first: 300 in two bytes gives 01 2C. The loop
// counts from size - 1 down to 0, and `size` may be at most 8.
void appendBigEndian(std::string& out, std::uint64_t value, int size) {
  for (int i = size; i-- > 0;) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Object 0 is the root; every reference one byte wide, offsets one byte wide while they fit.
std::string binaryPlist(const std::vector<std::string>& objects, std::uint8_t top = 0) {
  std::string out = "bplist00";
  std::vector<std::size_t> offsets;
  for (const auto& object : objects) {
    // Offsets count from the start of the file, so the first object is at 8, behind the header.
    offsets.push_back(out.size());
    out += object;
  }
  const std::size_t table = out.size();
  // Each object starts before the table, so if the table's position fits one byte, the offsets do
  // too.
  const int offsetSize = table <= 0xFF ? 1 : 4;
  for (const auto offset : offsets) appendBigEndian(out, offset, offsetSize);
  // The 32-byte trailer starts here: six zero bytes, the width of an offset, the width of a
  // reference, then the object count, the root's index and the table's position in eight bytes
  // each. The damaged forms below patch these places counted from the end.
  out.append(6, '\0');
  out.push_back(static_cast<char>(offsetSize));
  out.push_back(1);
  appendBigEndian(out, objects.size(), 8);
  appendBigEndian(out, top, 8);
  appendBigEndian(out, table, 8);
  return out;
}

// An array (object 0) of `references` references to one text (object 1) of `length` bytes.
std::string arrayOfOneSharedText(std::size_t references, std::size_t length) {
  // The low half F of the marker says that the count follows as an integer object; 0x12 announces
  // one of four bytes. The text below uses the same scheme with marker 5F.
  std::string array = "\xaf\x12";
  appendBigEndian(array, references, 4);
  array.append(references, '\x01');
  std::string text = "\x5f\x12";
  appendBigEndian(text, length, 4);
  text.append(length, 'x');
  return binaryPlist({array, text});
}

// One dictionary with the edges of each kind. 255, 65535 and 4294967295 are the largest values of
// one, two and four bytes, and 4294967296 is the first to need eight. The text "nul" holds a NUL
// and needs its explicit length of 3.
PropertyListValue everyKind() {
  PropertyListArray many;
  // 300 different numbers, so that even a writer that stores equal values once needs more than 256
  // objects, too many for one-byte references.
  for (int i = 0; i < 300; ++i) many.push_back(PropertyListValue(std::int64_t{i} * 1000003));
  return PropertyListDictionary{
      {"true", true},
      {"false", false},
      {"zero", 0},
      {"byte", 255},
      {"short", 65535},
      {"word", std::int64_t{4294967295}},
      {"long", std::int64_t{4294967296}},
      {"max", std::numeric_limits<std::int64_t>::max()},
      {"min", std::numeric_limits<std::int64_t>::min()},
      {"minusOne", -1},
      {"unsignedMax", std::numeric_limits<std::uint64_t>::max()},
      {"real", 0.1},
      {"negativeZero", -0.0},
      {"tiny", 5e-324},
      {"date", Date{736672089.123456789}},
      {"oldDate", Date{-0.25}},
      {"farDate", Date{4.0e9 + 0.5}},
      {"ascii", "plain text that is longer than fifteen"},
      {"empty", ""},
      {"unicode", "설정 🙂 ß"},
      {"nul", std::string("a\0b", 3)},
      {"data", PropertyListData{{0, 1, 2, 0xFE, 0xFF}}},
      {"emptyData", PropertyListData{}},
      {"uid", PropertyListUid{70000}},
      {"array", PropertyListArray{1, "two", PropertyListArray{3.5}, PropertyListDictionary{}}},
      {"nested", PropertyListDictionary{{"inner", PropertyListDictionary{{"키", PropertyListArray{}}}}}},
      {"many", many},
  };
}

TEST(PropertyListCodecTest, BinaryFormKeepsEveryKindExactly) {
  const PropertyListValue value = everyKind();
  const std::string bytes = PropertyListCodec::encodeBinary(value);
  EXPECT_EQ(bytes.substr(0, 8), "bplist00");
  const auto decoded = PropertyListCodec::decodeBinary(bytes);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(*decoded, value);
  const auto& dictionary = *decoded->get<PropertyListDictionary>();
  // -0.0 compares equal to 0.0, so the comparison above cannot notice a lost sign.
  EXPECT_TRUE(std::signbit(*dictionary.at("negativeZero").get<double>()));
  // Checks the stored kind: true must not come back as a number, nor zero as a boolean.
  EXPECT_TRUE(dictionary.at("true").is<bool>());
  EXPECT_TRUE(dictionary.at("zero").is<std::int64_t>());
  // The dictionary form and the value form write the same bytes.
  EXPECT_EQ(PropertyListCodec::encodeBinary(*value.get<PropertyListDictionary>()), bytes);
  EXPECT_EQ(PropertyListCodec::decode(bytes), value);
}

TEST(PropertyListCodecTest, WidensReferencesForLargeLists) {
  // With one object per element and one for the array, 255 elements make 256 objects, the most
  // that one-byte references can tell apart. 256 elements need two bytes, and 70000 go beyond two.
  for (const int count : {255, 256, 70000}) {
    PropertyListArray array(static_cast<std::size_t>(count), PropertyListValue("x"));
    // A last element unlike the rest reveals a final reference that was cut short or read at the
    // wrong width.
    array.back() = PropertyListValue("last");
    const auto decoded = PropertyListCodec::decodeBinary(PropertyListCodec::encodeBinary(array));
    ASSERT_TRUE(decoded) << count;
    EXPECT_EQ(decoded->get<PropertyListArray>()->size(), static_cast<std::size_t>(count));
    EXPECT_EQ(*decoded, PropertyListValue(array)) << count;
  }
}

TEST(PropertyListCodecTest, ReadsAnIndependentWritersBinaryForm) {
  const auto decoded = PropertyListCodec::decodeBinary(plistlibFixture);
  ASSERT_TRUE(decoded);
  // The date has six decimals, as Python's datetime stops at microseconds. The 16 members make the
  // count too large for the marker's low half, which holds up to 14.
  const PropertyListValue expected = PropertyListDictionary{
      {"bool", true},
      {"no", false},
      {"small", 7},
      {"negative", -42},
      {"big", std::int64_t{1} << 40},
      {"huge", std::numeric_limits<std::uint64_t>::max()},
      {"real", 0.1},
      {"text", "plain"},
      {"korean", "설정 🙂"},
      {"empty", ""},
      {"data", PropertyListData{{0, 1, 0xFE}}},
      {"date", Date{736672089.123456}},
      {"list", PropertyListArray{1, "two", PropertyListArray{3.5}}},
      {"nested", PropertyListDictionary{{"inner", PropertyListDictionary{{"deep", true}}}}},
      {"uid", PropertyListUid{300}},
      {"long", std::string(20, 'x')},
  };
  EXPECT_EQ(*decoded, expected);
}

// libplist, an independent reader, understands what we write.
TEST(PropertyListCodecTest, AnIndependentReaderReadsOurBinaryForm) {
  const std::string bytes = PropertyListCodec::encodeBinary(everyKind());
  plist_t root = nullptr;
  plist_from_bin(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
  ASSERT_NE(root, nullptr);
  // libplist hands out a copy that the caller frees. The pointer stays null when there is no such
  // text, and the answer is then empty.
  const auto text = [&](const char* key) {
    char* value = nullptr;
    plist_get_string_val(plist_dict_get_item(root, key), &value);
    std::string result = value ? value : "";
    std::free(value);
    return result;
  };
  // Reads the 64 bits as unsigned; a negative number comes out as its two's complement pattern,
  // which the check of "min" casts back.
  const auto integer = [&](const char* key) {
    uint64_t value = 0;
    plist_get_uint_val(plist_dict_get_item(root, key), &value);
    return value;
  };
  EXPECT_EQ(text("unicode"), "설정 🙂 ß");
  EXPECT_EQ(text("ascii"), "plain text that is longer than fifteen");
  EXPECT_EQ(integer("word"), 4294967295u);
  EXPECT_EQ(static_cast<std::int64_t>(integer("min")), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(integer("unsignedMax"), std::numeric_limits<std::uint64_t>::max());
  uint8_t boolean = 0;
  plist_get_bool_val(plist_dict_get_item(root, "true"), &boolean);
  EXPECT_EQ(boolean, 1);
  int32_t seconds = 0;
  int32_t microseconds = 0;
  plist_get_date_val(plist_dict_get_item(root, "date"), &seconds, &microseconds);
  EXPECT_EQ(seconds, 736672089);
  // The stored fraction .123456789 is 123456.789 microseconds. The tolerance of 1 accepts both
  // 123456 (cut off) and 123457 (rounded).
  EXPECT_NEAR(microseconds, 123457, 1);
  EXPECT_EQ(plist_array_get_size(plist_dict_get_item(root, "many")), 300u);
  // Frees the whole tree; the items fetched above belong to it and are not freed on their own.
  plist_free(root);
}

TEST(PropertyListCodecTest, ReadsTheXmlForm) {
  const std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
  <key>text</key><string>설정 &amp; more</string>
  <key>flag</key><true/>
  <key>count</key><integer>-3</integer>
  <key>ratio</key><real>2.5</real>
  <key>when</key><date>2001-01-01T00:01:40Z</date>
  <key>bytes</key><data>AAEC</data>
  <key>list</key><array><integer>1</integer><dict/></array>
</dict></plist>)";
  // Dates count in seconds from the start of 2001, so 00:01:40 on that day is 100. The base64 text
  // AAEC stands for the bytes 0, 1, 2.
  const PropertyListValue expected = PropertyListDictionary{
      {"text", "설정 & more"},
      {"flag", true},
      {"count", -3},
      {"ratio", 2.5},
      {"when", Date{100}},
      {"bytes", PropertyListData{{0, 1, 2}}},
      {"list", PropertyListArray{1, PropertyListDictionary{}}},
  };
  EXPECT_EQ(PropertyListCodec::decode(xml), expected);
  EXPECT_EQ(PropertyListCodec::decode("<plist version=\"1.0\"><array><string>a</string></array></plist>"),
            PropertyListValue(PropertyListArray{"a"}));
  // A raw NUL (not allowed in XML) ends the text instead of aborting the program.
  const std::string withNul("<plist><array><string>a\0b</string></array></plist>", 50);
  // The length of 50 given above covers the whole literal; without it the string would end at the
  // NUL and the closing tags would not reach the decoder.
  EXPECT_EQ(PropertyListCodec::decode(withNul), PropertyListValue(PropertyListArray{"a"}));
}

// What libplist's own accessors would narrow or fold is read in full.
TEST(PropertyListCodecTest, ReadsXmlDatesAndIntegersBeyondThirtyTwoAndSixtyThreeBits) {
  const std::string xml = R"(<plist version="1.0"><array>
  <integer>18446744073709551615</integer>
  <integer>9223372036854775808</integer>
  <integer>-9223372036854775808</integer>
  <date>2100-01-01T00:00:00Z</date>
  <date>1900-01-01T00:00:00Z</date>
  <date>1970-01-01T00:00:00Z</date>
</array></plist>)";
  // 9223372036854775808 is one more than a signed 64-bit number holds, so it is expected as
  // unsigned, while its negative still fits. Dates before 2001 are negative: 1970 lies 11323 days
  // earlier, and 11323 * 86400 = 978307200.
  const PropertyListValue expected = PropertyListArray{
      std::numeric_limits<std::uint64_t>::max(),
      std::uint64_t{9223372036854775808u},
      std::numeric_limits<std::int64_t>::min(),
      Date{3124137600},
      Date{-3187296000},
      Date{-978307200},
  };
  EXPECT_EQ(PropertyListCodec::decode(xml), expected);
}

TEST(PropertyListCodecTest, RefusesXmlNestedBeyondWhatLibplistCanTake) {
  // The unclosed text has to be refused as well, so the outcome may not depend on matching end
  // tags.
  for (const bool closed : {true, false}) {
    std::string xml = "<plist version=\"1.0\">";
    for (int level = 0; level < 1000000; ++level) xml += "<array>";
    if (closed) {
      for (int level = 0; level < 1000000; ++level) xml += "</array>";
      xml += "</plist>";
    }
    EXPECT_EQ(PropertyListCodec::decode(xml), std::nullopt) << closed;
  }
  // Siblings are no nesting.
  std::string wide = "<plist><array>";
  // 5000 elements side by side are only one level below the array, so a limit that counted start
  // tags instead of depth would fail here.
  for (int i = 0; i < 5000; ++i) wide += "<dict/>";
  wide += "</array></plist>";
  const auto decoded = PropertyListCodec::decode(wide);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->get<PropertyListArray>()->size(), 5000u);
}

TEST(PropertyListCodecTest, ReadsSoundHandMadeForms) {
  // Bytes built by hand, in forms a writer may choose. 22 marks a four-byte real, and 3FC00000 is
  // 1.5. The 16-byte integer is FF up to a final FE, which is -2. D800 without its partner turns
  // into U+FFFD, and the A behind it is kept. In the dictionary both key references name "k", with
  // false first and true second, so true remains. Eight uses of a 4000-byte text unfold to 32000
  // bytes, which is still accepted.
  const struct {
    const char* name;
    std::string bytes;
    PropertyListValue expected;
  } cases[] = {
      {"float", binaryPlist({std::string("\x22\x3f\xc0\x00\x00", 5)}), 1.5},
      {"16-byte negative", binaryPlist({std::string("\x14") + std::string(8, '\xff') + std::string(7, '\xff') + "\xfe"}), -2},
      {"shared leaf", binaryPlist({"\xa2\x01\x01", "\x09"}), PropertyListArray{true, true}},
      {"utf-16 lone surrogate", binaryPlist({std::string("\x62\xd8\x00\x00\x41", 5)}), "\uFFFDA"},
      {"last key wins", binaryPlist({"\xd2\x01\x01\x02\x03", "\x51k", "\x08", "\x09"}), PropertyListDictionary{{"k", true}}},
      {"long text shared a few times", arrayOfOneSharedText(8, 4000), PropertyListArray(8, std::string(4000, 'x'))},
  };
  for (const auto& c : cases) EXPECT_EQ(PropertyListCodec::decodeBinary(c.bytes), c.expected) << c.name;
}

TEST(PropertyListCodecTest, RefusesDamagedOrHostileBinaryForms) {
  // The smallest useful list, an array holding true: 8 bytes of header, 3 of objects, 2 of offsets
  // and 32 of trailer, 45 in all. It must decode by itself, or the refusals of its damaged copies
  // would prove nothing.
  const std::string sound = binaryPlist({"\xa1\x01", "\x09"});
  ASSERT_TRUE(PropertyListCodec::decodeBinary(sound));
  std::vector<std::string> bomb;  // every level refers twice to the next: 2^40 values unfolded
  // Object n is an array that names object n + 1 twice, and object 40 is a single true. The file
  // stays tiny while a decoder that unfolds it doubles its work at each level.
  for (int level = 0; level < 40; ++level) bomb.push_back(std::string("\xa2") + char(level + 1) + char(level + 1));
  bomb.push_back("\x09");
  std::string badTop = sound;
  // The ninth byte from the end is the lowest of the root's index. The objects are 0 and 1, so 2
  // names none.
  badTop[badTop.size() - 9] = 2;
  std::string wideOffsets = sound;
  // The trailer's seventh byte, 26 from the end, is the width of an offset. Nine bytes would not
  // fit a 64-bit number, and the zero set below would leave no offset to read.
  wideOffsets[wideOffsets.size() - 26] = 9;
  std::string noOffsets = sound;
  noOffsets[noOffsets.size() - 26] = 0;
  std::string tableOutside = sound;
  // The last byte is the lowest of the table's position; it now points just behind the end of the
  // file.
  tableOutside[tableOutside.size() - 1] = static_cast<char>(sound.size());
  // Each entry breaks one rule of the format or asks for more than the bytes hold. Examples: a
  // count marked 20, which is no integer; a text claiming 255 bytes where three follow; and a
  // 16-byte integer whose upper half is 1, that is 2^64, one too large for an unsigned 64-bit
  // value.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"header only", "bplist00"},
      {"other version", "bplist01" + sound.substr(8)},
      {"truncated", sound.substr(0, sound.size() - 1)},
      {"top outside", badTop},
      {"offset size 9", wideOffsets},
      {"offset size 0", noOffsets},
      {"table outside", tableOutside},
      {"self reference", binaryPlist({"\xa1\x00"})},
      {"cycle of two", binaryPlist({"\xa1\x01", "\xa1\x00"})},
      {"reference outside", binaryPlist({"\xa1\x05"})},
      {"shared containers", binaryPlist(bomb)},
      {"number key", binaryPlist({"\xd1\x01\x02", "\x10\x01", "\x09"})},
      {"null", binaryPlist({std::string(1, '\0')})},
      {"fill", binaryPlist({"\x0f"})},
      {"32-byte integer", binaryPlist({"\x15" + std::string(32, '\x01')})},
      {"16-byte integer beyond 64 bits", binaryPlist({"\x14" + std::string(7, '\0') + "\x01" + std::string(8, '\0')})},
      {"set", binaryPlist({"\xc1\x01", "\x09"})},
      {"string past the end", binaryPlist({"\x5f\x10\xff" "abc"})},
      {"count with a bad marker", binaryPlist({"\x5f\x20" "abc"})},
      {"utf-16 past the end", binaryPlist({"\x63\x00\x41"})},
      {"members past the end", binaryPlist({"\xaf\x10\x40\x00"})},
      {"uid of 9 bytes", binaryPlist({"\x88" + std::string(9, '\x01')})},
      {"date of 4 bytes", binaryPlist({"\x32\x00\x00\x00\x00"})},
      // 8 KiB of file that would unfold into 16 MiB of text.
      {"long text shared over and over", arrayOfOneSharedText(4096, 4096)},
  };
  for (const auto& c : cases) EXPECT_EQ(PropertyListCodec::decodeBinary(c.bytes), std::nullopt) << c.name;
  // The general entry point has to refuse these as well: nothing at all, plain words, XML that
  // breaks off, and a binary header with no content.
  for (const char* text : {"", "not a property list", "<plist><dict><key>a</key>", "bplist00"}) {
    EXPECT_EQ(PropertyListCodec::decode(text), std::nullopt) << text;
  }
}

// Runs `body` in a child process whose address space is limited to 1 GiB (not under the
// address sanitizer, which needs far more); answers its exit status, or -1 when it crashed.
int exitStatusWithinOneGibibyte(const std::function<int()>& body) {
  // The limit applies to the child alone; set in the test process, it would hamper the tests that
  // follow.
  const pid_t child = ::fork();
  if (child == 0) {
#ifndef __SANITIZE_ADDRESS__
    const rlimit limit{std::size_t{1} << 30, std::size_t{1} << 30};
    // 125 keeps a failed setup apart from the results 0, 1 and 2 that the body below returns.
    if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(125);
#endif
    ::_exit(body());
  }
  int status = 0;
  // A child ended by a signal did not exit normally, so it counts as crashed; a failed fork or
  // wait gives -1 too.
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(PropertyListCodecTest, MakesNoRoomForCountsTheBytesCannotPayFor) {
  const std::string chain = testing::reserveChain(524288);
  // The input stays under 2 MiB, so using up 1 GiB would mean making room far out of proportion to
  // the bytes.
  ASSERT_LT(chain.size(), std::size_t{2} << 20);
  // 0 means refused as expected, 1 that a value came back, 2 that memory ran out, and -1 that the
  // child crashed.
  EXPECT_EQ(exitStatusWithinOneGibibyte([&] {
              try {
                return PropertyListCodec::decode(chain) == std::nullopt ? 0 : 1;
              } catch (const std::bad_alloc&) {
                return 2;
              }
            }),
            0);
  // A large array that the bytes do hold is read.
  const PropertyListValue large = PropertyListArray(200000, PropertyListValue(std::int64_t{70000}));
  EXPECT_EQ(PropertyListCodec::decode(PropertyListCodec::encodeBinary(large)), large);
}

// The numbered keys all differ, so the decoded dictionary has exactly `keys` members and none
// replaces another.
std::string xmlDictionaryOfKeys(std::size_t keys) {
  std::string xml = "<plist version=\"1.0\"><dict>";
  for (std::size_t i = 0; i < keys; ++i) xml += "<key>k" + std::to_string(i) + "</key><true/>";
  return xml + "</dict></plist>";
}

std::string xmlArrayOfTrues(std::size_t count) {
  // The declaration and the comment stand before the root, so the decoder has to get past both to
  // reach the list.
  std::string xml = "<?xml version=\"1.0\"?><!-- trues --><plist version=\"1.0\"><array>";
  for (std::size_t i = 0; i < count; ++i) xml += "<true/>";
  return xml + "</array></plist>";
}

TEST(PropertyListCodecTest, RefusesXmlWithMoreKeysOrValuesThanAnySettingsFile) {
  // 20000 keys are the most accepted. With their 20000 values and the dictionary that makes 20001
  // values, still below the value limit tested further down, so the refusal of 20001 keys comes
  // from the key limit.
  const auto mostKeys = PropertyListCodec::decode(xmlDictionaryOfKeys(20000));
  ASSERT_TRUE(mostKeys);
  EXPECT_EQ(mostKeys->get<PropertyListDictionary>()->size(), 20000u);
  EXPECT_EQ(PropertyListCodec::decode(xmlDictionaryOfKeys(20001)), std::nullopt);
  EXPECT_EQ(PropertyListCodec::decode(xmlDictionaryOfKeys(800000)), std::nullopt);

  // The array is a value too.
  const auto mostValues = PropertyListCodec::decode(xmlArrayOfTrues(24999));
  ASSERT_TRUE(mostValues);
  // 24999 elements and the array make 25000 values, the most accepted; one more element is
  // refused.
  EXPECT_EQ(mostValues->get<PropertyListArray>()->size(), 24999u);
  EXPECT_EQ(PropertyListCodec::decode(xmlArrayOfTrues(25000)), std::nullopt);
}

TEST(PropertyListCodecTest, RefusesNestingBeyondAnySettingsFile) {
  PropertyListValue deep = PropertyListArray{};
  // Each pass wraps the value in another array, so 600 passes give 601 levels. The encoder still
  // writes them; the refusal comes from the decoder.
  for (int level = 0; level < 600; ++level) deep = PropertyListArray{deep};
  EXPECT_EQ(PropertyListCodec::decodeBinary(PropertyListCodec::encodeBinary(deep)), std::nullopt);
  PropertyListValue shallow = PropertyListArray{};
  for (int level = 0; level < 100; ++level) shallow = PropertyListArray{shallow};
  // 101 levels must survive the round trip, so the binary depth limit lies somewhere from there up
  // to below 601.
  EXPECT_EQ(PropertyListCodec::decodeBinary(PropertyListCodec::encodeBinary(shallow)), shallow);
}

}  // namespace
}  // namespace trovane
