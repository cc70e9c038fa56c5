#pragma once

// GLSL sources of the built-in programs. Each source is compiled behind the precision line and the
// built-in uniform header that GLProgram puts in front of every shader, so the MR_ uniforms are declared
// there, not here. The lit sources also expect the light-count header (MAX_*_LIGHT_NUM) in front of them.

namespace mirelo::shaders {

extern const char* const kPositionColorVert;               // MVP x position, vertex colour
extern const char* const kPositionColorPointSizeVert;      // as above, point size from a_texCoord.x
extern const char* const kPositionUColorVert;              // MVP x position, colour and point size uniforms
extern const char* const kPositionTextureVert;             // MVP x position, texture coordinates
extern const char* const kPositionTextureColorVert;        // MVP x position, colour and texture coordinates
extern const char* const kPositionTextureColorNoMVPVert;   // as above, vertices already in eye space
extern const char* const kPositionLengthTextureColorVert;  // draw node: premultiplied colour, a_texcoord

extern const char* const kColorFrag;
extern const char* const kTextureFrag;
extern const char* const kTextureColorFrag;
extern const char* const kTextureUColorFrag;
extern const char* const kA8Frag;
extern const char* const kAlphaTestFrag;
extern const char* const kLengthTextureColorFrag;
extern const char* const kLabelDistanceFieldFrag;
extern const char* const kLabelDistanceFieldGlowFrag;
extern const char* const kLabelNormalFrag;
extern const char* const kLabelOutlineFrag;

extern const char* const k3DPositionTextureVert;
extern const char* const k3DSkinPositionTextureVert;
extern const char* const k3DColorFrag;
extern const char* const k3DColorTextureFrag;
extern const char* const k3DPositionNormalVert;      // needs the light header
extern const char* const k3DSkinPositionNormalVert;  // needs the light header
extern const char* const k3DColorNormalFrag;         // needs the light header
extern const char* const k3DColorNormalTextureFrag;  // needs the light header
extern const char* const k3DParticleVert;
extern const char* const k3DParticleColorFrag;
extern const char* const k3DParticleTextureFrag;

}  // namespace mirelo::shaders
