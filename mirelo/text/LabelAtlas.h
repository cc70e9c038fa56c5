#pragma once

#include <cstdint>
#include <string>

#include "mirelo/scene/AtlasNode.h"
#include "mirelo/text/LabelProtocol.h"

namespace mirelo {

// A line of text drawn from a character map: one quad per byte of its string, each showing the cell of that
// byte, counted in character-code order from a first character across and down the map's texture.
class LabelAtlas : public AtlasNode, public LabelProtocol {
 public:
  // An empty label atlas, autoreleased, to be initialised with initFromText; null when allocation fails.
  static LabelAtlas* create();

  // Cells of itemWidth x itemHeight points; startCharMap is the character of the first cell.
  bool initFromText(const std::string& text, Texture2D* texture, int32_t itemWidth, int32_t itemHeight,
                    int32_t startCharMap);

  void setString(const std::string& label) override;
  const std::string& getString() const override { return string_; }
  std::string getDescription() const override;
  void updateColor() override;
  void updateAtlasValues() override;

  int32_t getMapStartChar() const { return mapStartChar_; }

 protected:
  LabelAtlas() = default;
  ~LabelAtlas() override = default;

  std::string string_;
  int32_t mapStartChar_ = 0;
};

}  // namespace mirelo
