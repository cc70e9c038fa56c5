#pragma once

#include <string>

#include "mirelo/foundation/Size.h"
#include "mirelo/render/BlendFunc.h"
#include "mirelo/scene/LayerColor.h"
#include "mirelo/scene/Node.h"
#include "mirelo/text/LabelProtocol.h"

namespace mirelo {

class Label;

// A thin node around one system-font label: it forwards text, font, box size and blending to it and
// presents the label's size as its own. Colour and opacity given to it reach the label.
class LabelTTF : public Node, public LabelProtocol, public BlendProtocol {
 public:
  static LabelTTF* create();

  std::string getDescription() const override;
  const Size& getContentSize() const override;
  using Node::visit;
  void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
  Rect getBoundingBox() const override;

  void setString(const std::string& text) override;
  const std::string& getString() const override;
  void setBlendFunc(const BlendFunc& blendFunc) override;
  const BlendFunc& getBlendFunc() const override;
  virtual void setFlippedX(bool flipped);
  virtual void setFlippedY(bool flipped);

  void setDimensions(const Size& dimensions);
  void setFontSize(float size);
  void setFontName(const std::string& name);
  Label* getLabel() const { return label_; }

 protected:
  LabelTTF();
  ~LabelTTF() override;

 private:
  // Copies the label's laid-out size to this node.
  void syncContentSize() const;

  Label* label_ = nullptr;  // held through the children list
  bool contentDirty_ = false;
};

}  // namespace mirelo
