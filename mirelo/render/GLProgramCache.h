#pragma once

#include <string>
#include <unordered_map>

#include "mirelo/foundation/Ref.h"
#include "mirelo/render/GLProgram.h"

namespace mirelo {

// The built-in programs, created on first use and handed out by name. The cache holds one reference to
// each program until destroyInstance.
class GLProgramCache : public Ref {
 public:
  // The built-in program kinds, in the order they are loaded.
  enum BuiltinType {
    kPositionTextureColor,
    kPositionTextureColorNoMVP,
    kPositionTextureColorAlphaTest,
    kPositionTextureColorAlphaTestNoMV,
    kPositionColor,
    kPositionColorTexAsPointsize,
    kPositionColorNoMVP,
    kPositionTexture,
    kPositionTextureUColor,
    kPositionTextureA8Color,
    kPositionUColor,
    kPositionLengthTextureColor,
    kLabelDistanceFieldNormal,
    kLabelDistanceFieldGlow,
    kLabelNormal,
    kLabelOutline,
    k3DPosition,
    k3DPositionTexture,
    k3DSkinPositionTexture,
    k3DPositionNormal,
    k3DPositionNormalTexture,
    k3DSkinPositionNormalTexture,
    k3DParticleColor,
    k3DParticleTexture,
    kBuiltinTypeCount,
  };
  // The cache key of a built-in kind (null outside the table).
  static const char* builtinName(int type);

  static GLProgramCache* getInstance();
  static void destroyInstance();

  ~GLProgramCache() override;

  GLProgram* getProgram(const std::string& name) const;
  // Keeps a program made elsewhere in the engine under a name, so that it is built once per process: the
  // cache retains it and lets go of any program stored under that name before. A null program is ignored.
  void addProgram(GLProgram* program, const std::string& name);
  // Builds every built-in program and stores it under its name. A program that does not compile or link is
  // logged and left out, so that asking for it gives null rather than a program that draws nothing.
  void loadBuiltinPrograms();
  // Compiles and links one built-in program kind into the program; false when it fails (or the kind is
  // unknown).
  bool loadBuiltinProgram(GLProgram* program, int type);

 private:
  GLProgramCache() = default;

  std::unordered_map<std::string, GLProgram*> programs_;
};

}  // namespace mirelo
