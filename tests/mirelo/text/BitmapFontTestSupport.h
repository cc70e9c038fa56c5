#pragma once

// A writer of binary .fnt files for the bitmap-font tests, so that a test states its blocks instead of a
// hex dump.

#include <cstdint>
#include <string>
#include <vector>

namespace mirelo::test {

// Builds a binary .fnt: "BMF", version 3, then the blocks added, each as type, 32-bit size and bytes.
class BinaryFnt {
 public:
  BinaryFnt() : bytes_{'B', 'M', 'F', 3} {}

  BinaryFnt& block(uint8_t type, const std::vector<uint8_t>& body) {
    bytes_.push_back(type);
    put32(static_cast<uint32_t>(body.size()));
    bytes_.insert(bytes_.end(), body.begin(), body.end());
    return *this;
  }
  // An info block of 14 bytes holding only the padding (up, right, down, left at 7..10).
  BinaryFnt& info(uint8_t up, uint8_t right, uint8_t down, uint8_t left) {
    std::vector<uint8_t> body(14, 0);
    body[7] = up;
    body[8] = right;
    body[9] = down;
    body[10] = left;
    return block(1, body);
  }
  BinaryFnt& common(uint16_t lineHeight) {
    std::vector<uint8_t> body(15, 0);
    body[0] = static_cast<uint8_t>(lineHeight);
    body[1] = static_cast<uint8_t>(lineHeight >> 8);
    return block(2, body);
  }
  BinaryFnt& page(const std::string& name) {
    std::vector<uint8_t> body(name.begin(), name.end());
    body.push_back(0);
    return block(3, body);
  }
  struct Char {
    uint32_t id;
    uint16_t x, y, width, height;
    int16_t xOffset, yOffset, xAdvance;
  };
  BinaryFnt& chars(const std::vector<Char>& chars) {
    std::vector<uint8_t> body;
    for (const Char& c : chars) {
      append32(body, c.id);
      for (uint16_t v : {c.x, c.y, c.width, c.height, static_cast<uint16_t>(c.xOffset),
                         static_cast<uint16_t>(c.yOffset), static_cast<uint16_t>(c.xAdvance)})
        append16(body, v);
      body.push_back(0);   // page
      body.push_back(15);  // channel
    }
    return block(4, body);
  }
  struct Kerning {
    uint32_t first, second;
    int16_t amount;
  };
  BinaryFnt& kernings(const std::vector<Kerning>& pairs) {
    std::vector<uint8_t> body;
    for (const Kerning& k : pairs) {
      append32(body, k.first);
      append32(body, k.second);
      append16(body, static_cast<uint16_t>(k.amount));
    }
    return block(5, body);
  }
  // Raw bytes at the end (a truncated header, a lying size).
  BinaryFnt& raw(const std::vector<uint8_t>& tail) {
    bytes_.insert(bytes_.end(), tail.begin(), tail.end());
    return *this;
  }

  const std::vector<uint8_t>& bytes() const { return bytes_; }
  std::string str() const { return std::string(bytes_.begin(), bytes_.end()); }

 private:
  static void append16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  }
  static void append32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void put32(uint32_t v) { append32(bytes_, v); }

  std::vector<uint8_t> bytes_;
};

}  // namespace mirelo::test
