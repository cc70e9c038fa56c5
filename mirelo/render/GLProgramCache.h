#pragma once

#include <string>
#include <unordered_map>

#include "mirelo/foundation/Ref.h"
#include "mirelo/render/GLProgram.h"

namespace mirelo {

// The built-in programs, handed out by name. Each is compiled when it is first asked for, so that start-up
// pays only for the programs a game draws with. The cache holds one reference to each program until
// destroyInstance.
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

  // The program stored under the name; a built-in one not asked for before is built now. Null for an
  // unknown name and for a built-in program that does not compile or link (logged once).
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
  // Builds one built-in kind and stores it; false (logged) when it cannot be built.
  bool buildAndStore(int type) const;

  // Filled as programs are asked for: building on demand does not change what the cache hands out.
  mutable std::unordered_map<std::string, GLProgram*> programs_;
  // Built-in kinds tried already, so that a program that fails is not compiled again on every request.
  mutable bool tried_[kBuiltinTypeCount] = {};
};

}  // namespace mirelo
