#include "mirelo/foundation/Base64.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace mirelo {
namespace {

struct DecodeCase {
  std::string text;
  std::string bytes;
  int errors;
};

std::string decode(const std::string& text, int* errors) {
  std::vector<unsigned char> out(text.size() * 3 / 4 + 1);
  unsigned int length = 12345;
  *errors = base64Decode(reinterpret_cast<const unsigned char*>(text.data()),
                         static_cast<unsigned int>(text.size()), out.data(), &length);
  return std::string(reinterpret_cast<char*>(out.data()), length);
}

TEST(Base64, Decode) {
  const std::vector<DecodeCase> cases = {
      {"QUJD", "ABC", 0},
      {"QUI=", "AB", 0},
      {"QQ==", "A", 0},
      {"QUI", "", 0},        // an open partial group is dropped
      {"QUJDRA", "ABC", 0},  // ... after the last full group
      {"", "", 0},
      {"QU\nJ D", "ABC", 0},    // bytes outside the alphabet are skipped
      {"QUJD=RUZH", "ABC", 0},  // decoding stops at the first '='
      {"+/+/", "\xfb\xff\xbf", 0},
      {"QUJDR=", "ABC", 1},  // one symbol before '=' cannot make a byte
  };
  for (const auto& c : cases) {
    int errors = -1;
    EXPECT_EQ(decode(c.text, &errors), c.bytes) << c.text;
    EXPECT_EQ(errors, c.errors) << c.text;
  }
}

TEST(Base64, DecodeAlloc) {
  const std::string text = "UGxhaW4gdGV4dA==";
  unsigned char* out = nullptr;
  const int length = base64DecodeAlloc(reinterpret_cast<const unsigned char*>(text.data()),
                                       static_cast<unsigned int>(text.size()), &out);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), static_cast<size_t>(length)), "Plain text");
  std::free(out);

  const std::string bad = "QUJDR=";
  out = reinterpret_cast<unsigned char*>(1);
  testing::internal::CaptureStdout();
  EXPECT_EQ(base64DecodeAlloc(reinterpret_cast<const unsigned char*>(bad.data()),
                              static_cast<unsigned int>(bad.size()), &out),
            0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Base64Utils: error decoding");
  EXPECT_EQ(out, nullptr);
}

// 33554444 symbols: sized in float, (length x 3 x 0.25 + 1) rounds down to one byte less than the 25165833
// decoded bytes. The exact-size heap block makes that overrun an address-sanitizer failure.
TEST(Base64, DecodeAllocLongInputFitsItsBuffer) {
  constexpr unsigned int kGroups = 8388611;
  const std::string text(kGroups * 4, '/');
  unsigned char* out = nullptr;
  const int length = base64DecodeAlloc(reinterpret_cast<const unsigned char*>(text.data()),
                                       static_cast<unsigned int>(text.size()), &out);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(length, static_cast<int>(kGroups * 3));
  EXPECT_EQ(out[length - 1], 0xFF);
  std::free(out);
}

}  // namespace
}  // namespace mirelo
