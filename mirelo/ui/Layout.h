#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "mirelo/foundation/ColorRGB.h"
#include "mirelo/foundation/Rect.h"
#include "mirelo/render/CustomCommand.h"
#include "mirelo/ui/LayoutProtocol.h"
#include "mirelo/ui/Widget.h"

namespace mirelo {
class DrawNode;
class GroupCommand;
class LayerColor;
class LayerGradient;
}  // namespace mirelo

namespace mirelo::ui {

class Scale9Sprite;

// The container widget. It places its widget children by its layout type (none, a column, a row, or
// relative to itself and to named siblings), can clip what it draws and the touches its children take to
// its rectangle (by stencil or by scissor, nested layouts clipping to the intersection), can draw a
// background (a solid colour, a gradient or an image), and moves keyboard-style focus among its children.
// The placement runs lazily, once before the next draw after anything that changes it.
class Layout : public Widget, public LayoutProtocol {
 public:
  enum Type : int32_t { ABSOLUTE = 0, VERTICAL = 1, HORIZONTAL = 2, RELATIVE = 3 };
  enum ClippingMode : int32_t { STENCIL = 0, SCISSOR = 1 };
  enum BackdropColorMode : int32_t { NO_COLOR = 0, SOLID = 1, GRADIENT = 2 };

  // Chooses the child to hand the focus to, by index.
  using PassFocusCallback = std::function<int(FocusDirection direction, Widget* base)>;

  static Layout* create();

  // --- Node and Widget ---
  std::string getDescription() const override { return "Layout"; }
  void addChild(Node* child) override;
  void addChild(Node* child, int32_t localZOrder) override;
  void addChild(Node* child, int32_t localZOrder, int32_t tag) override;
  void addChild(Node* child, int32_t localZOrder, const std::string& name) override;
  using Widget::removeChild;
  void removeChild(Node* child, bool cleanup = true) override;
  void removeAllChildren() override;
  void removeAllChildrenWithCleanup(bool cleanup) override;
  void onEnter() override;
  void onExit() override;
  using Widget::visit;
  void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
  bool init() override;
  Widget* findNextFocusTarget(FocusDirection direction, Widget* current) override;
  void onSizeChanged() override;
  Widget* createCloneInstance() override;
  void copyKindProperties(Widget* source) override;
  bool isLayout() const override { return true; }
  bool isClippingContent() const override { return clippingEnabled_; }

  // --- the layout's own operations ---
  virtual void setClippingEnabled(bool enabled);
  virtual bool isClippingEnabled() const { return clippingEnabled_; }
  virtual void setLayoutType(int32_t type);
  virtual int32_t getLayoutType() const { return layoutType_; }
  // Lays the children out now.
  virtual void forceLayout();
  // Lays the children out when something changed since the last pass.
  void doLayout() override;
  // A new manager for the layout type (autoreleased), or null for type ABSOLUTE.
  LayoutManager* createLayoutManager() override;
  Size getLayoutContentSize() const override { return getContentSize(); }
  const Vector<Node*>& getLayoutElements() const override { return getChildren(); }

  void setClippingMode(int32_t mode);
  int32_t getClippingMode() const { return clippingMode_; }
  // The scissor rectangle in world points (the layout's rectangle, cut by the clipping layouts around it).
  // Computed on entering and after a size change; a layout moved since keeps the rectangle it had.
  const Rect& clipRectInWorld();
  // Gives a widget child the layout parameter the layout type needs, unless it already carries one.
  void supplyLayoutParameter(Widget* widget);
  bool isLayoutDirty() const { return layoutDirty_; }
  DrawNode* getClippingStencil() const { return clippingStencil_; }

  // --- background ---
  void setBackdropColorMode(int32_t mode);
  int32_t getBackdropColorMode() const { return backdropColorMode_; }
  void setBackdropColor(const ColorRGB& color);
  void setBackdropGradient(const ColorRGB& start, const ColorRGB& end);
  void setBackdropGradientVector(const Vec2& vector);
  void setBackdropOpacity(uint8_t opacity);
  void setBackdropImage(const std::string& name, TextureSource source = TextureSource::FILE_PATH);
  void setBackdropNineSlice(bool enabled);
  void setBackdropCapInsets(const Rect& capInsets);
  Scale9Sprite* getBackdropImage() const { return backdropImage_; }
  LayerColor* getBackdropColorLayer() const { return solidLayer_; }
  LayerGradient* getBackdropGradientLayer() const { return gradientLayer_; }

  // --- focus among the children ---
  void setLoopFocus(bool loop) { loopFocus_ = loop; }
  bool isLoopFocus() const { return loopFocus_; }
  void setPassFocusToChild(bool pass) { passFocusToChild_ = pass; }
  bool isPassFocusToChild() const { return passFocusToChild_; }
  Widget* handOverFocusToChild(FocusDirection direction, Widget* current);
  void chooseChildSearch(FocusDirection direction, Widget* base);
  int nearestChildIndex(FocusDirection direction, Widget* base);
  int farthestChildIndex(FocusDirection direction, Widget* base);
  float nearestDistanceTo(Widget* base);
  float farthestDistanceTo(Widget* base);
  Vec2 worldCentreOf(Widget* widget);
  // The children's sizes with half their margins, along the layout's axis only once per child on average.
  Size accumulatedSize();
  int firstFocusableChildIndex() const;
  Widget* widgetChildFrom(int index) const;
  Widget* firstPlainWidget() const;
  bool hasFocusableChild() const;
  Widget* nextFocusTarget(FocusDirection direction, Widget* current);
  Widget* previousFocusTarget(FocusDirection direction, Widget* current);
  static bool isAtContainerEnd(Widget* widget, FocusDirection direction);
  static bool hasLoopingAncestor(Widget* widget, FocusDirection direction);

  // The stencil layer of the clipping layout drawing now, -1 when none is.
  static int32_t currentStencilLayer();

 protected:
  Layout();
  ~Layout() override;

 private:
  void stencilClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
  void scissorClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
  void beginStencilClip();
  void armStencilTest();
  void endStencilClip();
  void drawFullScreenQuad();
  void beginScissorClip();
  void endScissorClip();
  void reshapeStencil();
  void removeBackdropLayers(int32_t mode);
  void makeBackdropImage();
  int childIndexByDistance(FocusDirection direction, Widget* base, bool nearest);
  float distanceTo(Widget* base, bool nearest);
  // Steps through the children from current, backwards or forwards, to the next widget that takes focus.
  Widget* stepFocus(FocusDirection direction, Widget* current, bool forward);
  // Where a focus search stops without moving: the layout itself, or the focused widget.
  static Widget* focusStaysAt(Widget* current);

  PassFocusCallback passFocusCallback_;
  bool backdropNineSlice_ = false;
  Scale9Sprite* backdropImage_ = nullptr;  // a protected child
  std::string backdropImageName_;
  Rect backdropCapInsets_;
  int32_t backdropColorMode_ = NO_COLOR;
  TextureSource backdropImageSource_ = TextureSource::FILE_PATH;
  Size backdropImageTextureSize_;
  ColorRGB backdropImageColor_ = ColorRGB::WHITE;
  uint8_t backdropImageOpacity_ = 255;
  LayerColor* solidLayer_ = nullptr;        // a protected child
  LayerGradient* gradientLayer_ = nullptr;  // a protected child
  ColorRGB backdropColor_ = ColorRGB::WHITE;
  ColorRGB gradientStart_ = ColorRGB::WHITE;
  ColorRGB gradientEnd_ = ColorRGB::WHITE;
  Vec2 gradientVector_{0, -1};
  uint8_t backdropOpacity_ = 255;

  bool clippingEnabled_ = false;
  int32_t layoutType_ = ABSOLUTE;
  int32_t clippingMode_ = STENCIL;
  DrawNode* clippingStencil_ = nullptr;  // retained
  Rect clippingRect_;
  Layout* clippingParent_ = nullptr;
  bool clippingRectDirty_ = true;

  // The GL state the stencil clipping changes, saved before and restored after it.
  struct SavedStencilState {
    bool testEnabled = false;
    GLint writeMask = -1;
    GLint func = GL_ALWAYS;
    GLint ref = 0;
    GLint valueMask = -1;
    GLint fail = GL_KEEP;
    GLint passDepthFail = GL_KEEP;
    GLint passDepthPass = GL_KEEP;
    GLboolean depthWriteMask = GL_TRUE;
  } savedStencil_;
  uint32_t stencilLayerMask_ = 0;
  // This pass found no stencil bit left for it and draws its contents without clipping of its own.
  bool stencilSkipped_ = false;
  bool stencilShortageLogged_ = false;
  // The scissor state the scissor clipping found, restored after it so that an enclosing one goes on.
  bool scissorWasEnabled_ = false;
  GLint savedScissorBox_[4] = {0, 0, 0, 0};

  std::unique_ptr<GroupCommand> clippingGroup_;  // made on the first stencil-clipped draw
  CustomCommand beforeStencilCommand_;
  CustomCommand afterStencilCommand_;
  CustomCommand afterVisitCommand_;
  CustomCommand beforeScissorCommand_;
  CustomCommand afterScissorCommand_;

  bool layoutDirty_ = true;
  bool loopFocus_ = false;
  bool passFocusToChild_ = true;
  bool focusPassing_ = false;
};

}  // namespace mirelo::ui
