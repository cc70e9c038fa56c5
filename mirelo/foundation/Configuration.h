#pragma once

#include <atomic>
#include <string>

#include "mirelo/foundation/Ref.h"
#include "mirelo/foundation/Value.h"

namespace mirelo {

// The engine version text.
const char* engineVersion();

// Process-wide engine settings and the capabilities of the GL implementation. The settings are fixed in
// code; the capabilities are gathered once a GL context is current and then answered by typed getters.
class Configuration : public Ref {
 public:
  // The GL queries that gathering makes; the real GL by default. Tests hand in their own answers.
  struct GLQueries {
    const unsigned char* (*getString)(unsigned int name);
    void (*getIntegerv)(unsigned int name, int* value);
  };

  static Configuration* getInstance();
  static void destroyInstance();

  ~Configuration() override;

  bool init();

  // Reads the GL strings, limits and extensions of the current context.
  void gatherGLInfo();
  void gatherGLInfo(const GLQueries& gl);

  // The stored value for key, or defaultValue when nothing is stored under it.
  Value getValue(const std::string& key, const Value& defaultValue = Value::EMPTY) const;
  // Every named value as text.
  std::string getInfo() const;

  int getMaxTextureSize() const { return maxTextureSize_.load(std::memory_order_relaxed); }
  bool supportsNPOT() const { return supportsNPOT_; }
  bool supportsPVRTC() const { return supportsPVRTC_; }
  // ETC1 support is recorded but never reported: the engine does not upload ETC1 data.
  bool supportsETC() const { return false; }
  bool supportsS3TC() const { return supportsS3TC_; }
  bool supportsATITC() const { return supportsATITC_; }
  bool supportsBGRA8888() const { return supportsBGRA8888_; }
  bool supportsDiscardFramebuffer() const { return supportsDiscardFramebuffer_; }
  bool supportsShareableVAO() const { return supportsShareableVAO_; }
  int getMaxDirLightsInShader() const { return maxDirLights_; }
  int getMaxPointLightsInShader() const { return maxPointLights_; }
  int getMaxSpotLightsInShader() const { return maxSpotLights_; }

 private:
  Configuration();
  bool hasExtension(const char* name) const;

  // Atomic: image decoding on other threads (the launch's read-ahead) asks for it while the GL comes up.
  std::atomic<int> maxTextureSize_{0};
  bool supportsPVRTC_ = false;
  bool supportsETC1_ = false;
  bool supportsS3TC_ = false;
  bool supportsATITC_ = false;
  bool supportsNPOT_ = false;
  bool supportsBGRA8888_ = false;
  bool supportsDiscardFramebuffer_ = false;
  bool supportsShareableVAO_ = false;
  int maxSamplesAllowed_ = 0;
  int maxTextureUnits_ = 0;
  // A copy: the GL's own string is only valid while its context lives.
  std::string glExtensions_;
  int maxDirLights_ = 1;
  int maxPointLights_ = 1;
  int maxSpotLights_ = 1;
  ValueMap values_;
};

}  // namespace mirelo
