/*
 * GLSL ES 2.0 vertex and fragment sources kept as C strings, with the 3D ones partly assembled
 * from shared macro text by string-literal concatenation. The MR_ matrices and MR_Texture0, and
 * the MAX_DIRECTIONAL_LIGHT_NUM, MAX_POINT_LIGHT_NUM and MAX_SPOT_LIGHT_NUM counts, are used but
 * not declared in these strings, so the code that compiles them has to supply them. The GL_ES
 * branches add precision qualifiers that only ES accepts. A vertex shader and the fragment shader
 * it is paired with must declare matching varyings, which is why some fragment shaders declare
 * varyings they never read.
 */
#include "mirelo/render/BuiltinShaders.h"

namespace mirelo::shaders {

// ---- 2D vertex shaders ----

const char* const kPositionColorVert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
#ifdef GL_ES
varying lowp vec4 v_fragmentColor;
#else
varying vec4 v_fragmentColor;
#endif
void main()
{
    gl_Position = MR_MVPMatrix * a_position;
    v_fragmentColor = a_color;
}
)";

// The texture-coordinate attribute carries no coordinates here: its x component becomes the point
// size of each vertex.
const char* const kPositionColorPointSizeVert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
#ifdef GL_ES
varying lowp vec4 v_fragmentColor;
#else
varying vec4 v_fragmentColor;
#endif
void main()
{
    gl_Position = MR_MVPMatrix * a_position;
    gl_PointSize = a_texCoord.x;
    v_fragmentColor = a_color;
}
)";

// Every vertex gets the same colour and point size, both from uniforms.
const char* const kPositionUColorVert = R"(
attribute vec4 a_position;
uniform vec4 u_color;
uniform float u_pointSize;
#ifdef GL_ES
varying lowp vec4 v_fragmentColor;
#else
varying vec4 v_fragmentColor;
#endif
void main()
{
    gl_Position = MR_MVPMatrix * a_position;
    gl_PointSize = u_pointSize;
    v_fragmentColor = u_color;
}
)";

// Passes texture coordinates through unchanged, for kTextureFrag.
const char* const kPositionTextureVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
#ifdef GL_ES
varying mediump vec2 v_texCoord;
#else
varying vec2 v_texCoord;
#endif
void main()
{
    gl_Position = MR_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
}
)";

// Passes per-vertex colour and texture coordinates through, for the colour-modulated texture
// fragment shaders.
const char* const kPositionTextureColorVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
#ifdef GL_ES
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
#else
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
#endif
void main()
{
    gl_Position = MR_MVPMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

// Only MR_PMatrix is applied, so a_position must already be in eye space; no model-view transform
// happens here.
const char* const kPositionTextureColorNoMVPVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
#ifdef GL_ES
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
#else
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
#endif
void main()
{
    gl_Position = MR_PMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

// Premultiplies the vertex colour by its alpha: (1, 0.5, 0, 0.5) becomes (0.5, 0.25, 0, 0.5). The
// attribute is named a_texcoord, not a_texCoord, so it has to be bound under that name.
const char* const kPositionLengthTextureColorVert = R"(
#ifdef GL_ES
attribute mediump vec4 a_position;
attribute mediump vec2 a_texcoord;
attribute mediump vec4 a_color;
varying mediump vec4 v_color;
varying mediump vec2 v_texcoord;
#else
attribute vec4 a_position;
attribute vec2 a_texcoord;
attribute vec4 a_color;
varying vec4 v_color;
varying vec2 v_texcoord;
#endif
void main()
{
    v_color = vec4(a_color.rgb * a_color.a, a_color.a);
    v_texcoord = a_texcoord;
    gl_Position = MR_MVPMatrix * a_position;
}
)";

// ---- 2D fragment shaders ----

const char* const kColorFrag = R"(
#ifdef GL_ES
precision lowp float;
#endif
varying vec4 v_fragmentColor;
void main()
{
    gl_FragColor = v_fragmentColor;
}
)";

// Writes the sampled texel unchanged.
const char* const kTextureFrag = R"(
#ifdef GL_ES
precision lowp float;
#endif
varying vec2 v_texCoord;
void main()
{
    gl_FragColor = texture2D(MR_Texture0, v_texCoord);
}
)";

// The texel is multiplied componentwise by the interpolated vertex colour.
const char* const kTextureColorFrag = R"(
#ifdef GL_ES
precision lowp float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
void main()
{
    gl_FragColor = v_fragmentColor * texture2D(MR_Texture0, v_texCoord);
}
)";

// One uniform colour tints every texel of the draw.
const char* const kTextureUColorFrag = R"(
#ifdef GL_ES
precision lowp float;
#endif
uniform vec4 u_color;
varying vec2 v_texCoord;
void main()
{
    gl_FragColor = texture2D(MR_Texture0, v_texCoord) * u_color;
}
)";

// Only the texture's alpha is read: the colour comes from the vertex, and its alpha is scaled by
// texel alpha. This suits alpha-only textures.
const char* const kA8Frag = R"(
#ifdef GL_ES
precision lowp float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
void main()
{
    gl_FragColor = vec4(v_fragmentColor.rgb, v_fragmentColor.a * texture2D(MR_Texture0, v_texCoord).a);
}
)";

// Fragments whose texel alpha is at or below MR_alpha_value are dropped. With a threshold of 0.5,
// a texel alpha of 0.5 is discarded and 0.51 is drawn.
const char* const kAlphaTestFrag = R"(
#ifdef GL_ES
precision lowp float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform float MR_alpha_value;
void main()
{
    vec4 texColor = texture2D(MR_Texture0, v_texCoord);
    if (texColor.a <= MR_alpha_value)
        discard;
    gl_FragColor = texColor * v_fragmentColor;
}
)";

// step gives 1 inside and on the unit circle of texture space and 0 outside. At (0.6, 0.8) the
// length is exactly 1, so the colour is kept; at (0.8, 0.8) the length is about 1.13, so it
// becomes transparent black.
const char* const kLengthTextureColorFrag = R"(
#ifdef GL_ES
varying mediump vec4 v_color;
varying mediump vec2 v_texcoord;
#else
varying vec4 v_color;
varying vec2 v_texcoord;
#endif
void main()
{
    gl_FragColor = v_color * step(0.0, 1.0 - length(v_texcoord));
}
)";

// The texture alpha holds the distance field with its edge at 0.5. Values up to 0.46 give 0 and
// values from 0.54 give 1, with a smooth ramp between. A distance of 0.5 gives 0.5, then scaled by
// the text colour's alpha.
const char* const kLabelDistanceFieldFrag = R"(
#ifdef GL_ES
precision lowp float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform vec4 u_textColor;
void main()
{
    float dist = texture2D(MR_Texture0, v_texCoord).a;
    float width = 0.04;
    float alpha = smoothstep(0.5 - width, 0.5 + width, dist) * u_textColor.a;
    gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, alpha);
}
)";

// alpha draws the glyph edge as in the plain distance-field shader. mu adds a glow outside it: a
// distance of 0.36 has alpha 0 but sqrt 0.6, so mu = 0.104 and the effect colour shows at that
// strength. Distances of 0.25 and below give no glow at all.
const char* const kLabelDistanceFieldGlowFrag = R"(
#ifdef GL_ES
precision lowp float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform vec4 u_effectColor;
uniform vec4 u_textColor;
void main()
{
    float dist = texture2D(MR_Texture0, v_texCoord).a;
    float alpha = smoothstep(0.46, 0.54, dist);
    float mu = smoothstep(0.5, 1.0, sqrt(dist));
    vec4 color = u_effectColor * (1.0 - alpha) + u_textColor * alpha;
    gl_FragColor = v_fragmentColor * vec4(color.rgb, max(alpha, mu) * color.a);
}
)";

// Coverage is the texture alpha scaled by the text colour's alpha, with the text colour's RGB as
// colour.
const char* const kLabelNormalFrag = R"(
#ifdef GL_ES
precision lowp float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform vec4 u_textColor;
void main()
{
    gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, u_textColor.a * texture2D(MR_Texture0, v_texCoord).a);
}
)";

// The texture packs two masks: alpha is the glyph and red is the outline. Fragments outside the
// outline are discarded. Between them, the colour moves from the effect colour to the text colour
// as glyph alpha rises, so a texel with glyph 0 and outline 1 is drawn fully in the effect colour.
const char* const kLabelOutlineFrag = R"(
#ifdef GL_ES
precision lowp float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform vec4 u_effectColor;
uniform vec4 u_textColor;
void main()
{
    vec4 texel = texture2D(MR_Texture0, v_texCoord);
    float fontAlpha = texel.a;
    float outlineAlpha = texel.r;
    if (outlineAlpha > 0.0) {
        vec4 color = u_textColor * fontAlpha + u_effectColor * (1.0 - fontAlpha);
        gl_FragColor = v_fragmentColor * vec4(color.rgb, max(fontAlpha, outlineAlpha) * color.a);
    } else {
        discard;
    }
}
)";

// ---- 3D ----

const char* const k3DPositionTextureVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
#ifdef GL_ES
varying mediump vec2 TextureCoordOut;
#else
varying vec2 TextureCoordOut;
#endif
void main(void)
{
    gl_Position = MR_MVPMatrix * a_position;
    TextureCoordOut = a_texCoord;
    TextureCoordOut.y = 1.0 - TextureCoordOut.y;
}
)";

// The skinning palette: three rows per joint, the joint's own rows scaled by its weight; a further joint
// contributes only while every weight before it is positive.
#define MIRELO_SKIN_PALETTE                                        \
  "const int SKINNING_JOINT_COUNT = 60;\n"                         \
  "uniform vec4 u_matrixPalette[SKINNING_JOINT_COUNT * 3];\n"      \
  "attribute vec4 a_blendWeight;\n"                                \
  "attribute vec4 a_blendIndex;\n"                                 \
  "void skinRows(out vec4 row1, out vec4 row2, out vec4 row3)\n"   \
  "{\n"                                                            \
  "    float weight = a_blendWeight[0];\n"                         \
  "    int index = int(a_blendIndex[0]) * 3;\n"                    \
  "    row1 = u_matrixPalette[index] * weight;\n"                  \
  "    row2 = u_matrixPalette[index + 1] * weight;\n"              \
  "    row3 = u_matrixPalette[index + 2] * weight;\n"              \
  "    weight = a_blendWeight[1];\n"                               \
  "    if (weight > 0.0) {\n"                                      \
  "        index = int(a_blendIndex[1]) * 3;\n"                    \
  "        row1 += u_matrixPalette[index] * weight;\n"             \
  "        row2 += u_matrixPalette[index + 1] * weight;\n"         \
  "        row3 += u_matrixPalette[index + 2] * weight;\n"         \
  "        weight = a_blendWeight[2];\n"                           \
  "        if (weight > 0.0) {\n"                                  \
  "            index = int(a_blendIndex[2]) * 3;\n"                \
  "            row1 += u_matrixPalette[index] * weight;\n"         \
  "            row2 += u_matrixPalette[index + 1] * weight;\n"     \
  "            row3 += u_matrixPalette[index + 2] * weight;\n"     \
  "            weight = a_blendWeight[3];\n"                       \
  "            if (weight > 0.0) {\n"                              \
  "                index = int(a_blendIndex[3]) * 3;\n"            \
  "                row1 += u_matrixPalette[index] * weight;\n"     \
  "                row2 += u_matrixPalette[index + 1] * weight;\n" \
  "                row3 += u_matrixPalette[index + 2] * weight;\n" \
  "            }\n"                                                \
  "        }\n"                                                    \
  "    }\n"                                                        \
  "}\n"

// The position is read with w = 1. Each skinned row, dotted with it, gives x, y and z, so the
// rows' fourth components act as translation. Joint index 2 reads palette entries 6 to 8, and 60
// joints take 180 vec4 uniforms. With weights (0.7, 0.3, 0.0, 0.5), only the first two joints
// count.
const char* const k3DSkinPositionTextureVert = MIRELO_SKIN_PALETTE R"(
attribute vec3 a_position;
attribute vec2 a_texCoord;
#ifdef GL_ES
varying mediump vec2 TextureCoordOut;
#else
varying vec2 TextureCoordOut;
#endif
void main()
{
    vec4 row1, row2, row3;
    skinRows(row1, row2, row3);
    vec4 p = vec4(a_position, 1.0);
    vec4 skinned = vec4(dot(p, row1), dot(p, row2), dot(p, row3), 1.0);
    gl_Position = MR_MVPMatrix * skinned;
    TextureCoordOut = a_texCoord;
    TextureCoordOut.y = 1.0 - TextureCoordOut.y;
}
)";

// The texture coordinate is declared only to match the vertex shader; the colour is the uniform
// alone.
const char* const k3DColorFrag = R"(
#ifdef GL_ES
varying mediump vec2 TextureCoordOut;
#else
varying vec2 TextureCoordOut;
#endif
uniform vec4 u_color;
void main(void)
{
    gl_FragColor = u_color;
}
)";

// The texel is multiplied by the uniform colour. The y coordinate was flipped in the vertex
// shader: 0.25 arrives as 0.75.
const char* const k3DColorTextureFrag = R"(
#ifdef GL_ES
varying mediump vec2 TextureCoordOut;
#else
varying vec2 TextureCoordOut;
#endif
uniform vec4 u_color;
void main(void)
{
    gl_FragColor = texture2D(MR_Texture0, TextureCoordOut) * u_color;
}
)";

// Shared by both lit vertex shaders: the varyings towards the lights and the normal.
#define MIRELO_LIT_VARYINGS                                                                     \
  "#if (MAX_POINT_LIGHT_NUM > 0)\n"                                                             \
  "uniform vec3 u_PointLightSourcePosition[MAX_POINT_LIGHT_NUM];\n"                             \
  "#endif\n"                                                                                    \
  "#if (MAX_SPOT_LIGHT_NUM > 0)\n"                                                              \
  "uniform vec3 u_SpotLightSourcePosition[MAX_SPOT_LIGHT_NUM];\n"                               \
  "#endif\n"                                                                                    \
  "#ifdef GL_ES\n"                                                                              \
  "varying mediump vec2 TextureCoordOut;\n"                                                     \
  "#if (MAX_POINT_LIGHT_NUM > 0)\n"                                                             \
  "varying mediump vec3 v_vertexToPointLightDirection[MAX_POINT_LIGHT_NUM];\n"                  \
  "#endif\n"                                                                                    \
  "#if (MAX_SPOT_LIGHT_NUM > 0)\n"                                                              \
  "varying mediump vec3 v_vertexToSpotLightDirection[MAX_SPOT_LIGHT_NUM];\n"                    \
  "#endif\n"                                                                                    \
  "varying mediump vec3 v_normal;\n"                                                            \
  "#else\n"                                                                                     \
  "varying vec2 TextureCoordOut;\n"                                                             \
  "#if (MAX_POINT_LIGHT_NUM > 0)\n"                                                             \
  "varying vec3 v_vertexToPointLightDirection[MAX_POINT_LIGHT_NUM];\n"                          \
  "#endif\n"                                                                                    \
  "#if (MAX_SPOT_LIGHT_NUM > 0)\n"                                                              \
  "varying vec3 v_vertexToSpotLightDirection[MAX_SPOT_LIGHT_NUM];\n"                            \
  "#endif\n"                                                                                    \
  "varying vec3 v_normal;\n"                                                                    \
  "#endif\n"                                                                                    \
  "#define MIRELO_HAS_LIGHTS ((MAX_DIRECTIONAL_LIGHT_NUM > 0) || (MAX_POINT_LIGHT_NUM > 0) || " \
  "(MAX_SPOT_LIGHT_NUM > 0))\n"

// Shared by both lit vertex shaders: everything after the eye-space position and normal are known.
#define MIRELO_LIT_OUTPUTS                                                                        \
  "void litOutputs(vec4 eyePosition, vec3 normal)\n"                                              \
  "{\n"                                                                                           \
  "#if (MAX_POINT_LIGHT_NUM > 0)\n"                                                               \
  "    for (int i = 0; i < MAX_POINT_LIGHT_NUM; ++i)\n"                                           \
  "        v_vertexToPointLightDirection[i] = u_PointLightSourcePosition[i] - eyePosition.xyz;\n" \
  "#endif\n"                                                                                      \
  "#if (MAX_SPOT_LIGHT_NUM > 0)\n"                                                                \
  "    for (int i = 0; i < MAX_SPOT_LIGHT_NUM; ++i)\n"                                            \
  "        v_vertexToSpotLightDirection[i] = u_SpotLightSourcePosition[i] - eyePosition.xyz;\n"   \
  "#endif\n"                                                                                      \
  "#if MIRELO_HAS_LIGHTS\n"                                                                       \
  "    v_normal = MR_NormalMatrix * normal;\n"                                                    \
  "#endif\n"                                                                                      \
  "    TextureCoordOut = a_texCoord;\n"                                                           \
  "    TextureCoordOut.y = 1.0 - TextureCoordOut.y;\n"                                            \
  "    gl_Position = MR_PMatrix * eyePosition;\n"                                                 \
  "}\n"

// The position is taken to eye space with MR_MVMatrix. litOutputs then derives each light vector
// as light position minus eye position, so the light-position uniforms must be in eye space too.
// It transforms the normal only when some light exists, flips texture y and projects with
// MR_PMatrix.
const char* const k3DPositionNormalVert = MIRELO_LIT_VARYINGS R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec3 a_normal;
)" MIRELO_LIT_OUTPUTS R"(
void main(void)
{
    litOutputs(MR_MVMatrix * a_position, a_normal);
}
)";

// The normal is skinned with w = 0, so the rows' translation parts drop out and only rotation and
// scale apply. With no lights it stays zero, and litOutputs never writes v_normal.
const char* const k3DSkinPositionNormalVert = MIRELO_LIT_VARYINGS MIRELO_SKIN_PALETTE R"(
attribute vec3 a_position;
attribute vec2 a_texCoord;
attribute vec3 a_normal;
)" MIRELO_LIT_OUTPUTS R"(
void main()
{
    vec4 row1, row2, row3;
    skinRows(row1, row2, row3);
    vec4 p = vec4(a_position, 1.0);
    vec4 skinned = vec4(dot(p, row1), dot(p, row2), dot(p, row3), 1.0);
    vec3 normal = vec3(0.0);
#if MIRELO_HAS_LIGHTS
    vec4 n = vec4(a_normal, 0.0);
    normal = vec3(dot(n, row1), dot(n, row2), dot(n, row3));
#endif
    litOutputs(MR_MVMatrix * skinned, normal);
}
)";

// The lit fragment shaders: ambient plus diffuse directional, point and spot lights.
#define MIRELO_LIT_FRAGMENT_COMMON                                                                          \
  "#if (MAX_DIRECTIONAL_LIGHT_NUM > 0)\n"                                                                   \
  "uniform vec3 u_DirLightSourceColor[MAX_DIRECTIONAL_LIGHT_NUM];\n"                                        \
  "uniform vec3 u_DirLightSourceDirection[MAX_DIRECTIONAL_LIGHT_NUM];\n"                                    \
  "#endif\n"                                                                                                \
  "#if (MAX_POINT_LIGHT_NUM > 0)\n"                                                                         \
  "uniform vec3 u_PointLightSourceColor[MAX_POINT_LIGHT_NUM];\n"                                            \
  "uniform float u_PointLightSourceRangeInverse[MAX_POINT_LIGHT_NUM];\n"                                    \
  "#endif\n"                                                                                                \
  "#if (MAX_SPOT_LIGHT_NUM > 0)\n"                                                                          \
  "uniform vec3 u_SpotLightSourceColor[MAX_SPOT_LIGHT_NUM];\n"                                              \
  "uniform vec3 u_SpotLightSourceDirection[MAX_SPOT_LIGHT_NUM];\n"                                          \
  "uniform float u_SpotLightSourceInnerAngleCos[MAX_SPOT_LIGHT_NUM];\n"                                     \
  "uniform float u_SpotLightSourceOuterAngleCos[MAX_SPOT_LIGHT_NUM];\n"                                     \
  "uniform float u_SpotLightSourceRangeInverse[MAX_SPOT_LIGHT_NUM];\n"                                      \
  "#endif\n"                                                                                                \
  "uniform vec3 u_AmbientLightSourceColor;\n"                                                               \
  "uniform vec4 u_color;\n"                                                                                 \
  "#ifdef GL_ES\n"                                                                                          \
  "varying mediump vec2 TextureCoordOut;\n"                                                                 \
  "#if (MAX_POINT_LIGHT_NUM > 0)\n"                                                                         \
  "varying mediump vec3 v_vertexToPointLightDirection[MAX_POINT_LIGHT_NUM];\n"                              \
  "#endif\n"                                                                                                \
  "#if (MAX_SPOT_LIGHT_NUM > 0)\n"                                                                          \
  "varying mediump vec3 v_vertexToSpotLightDirection[MAX_SPOT_LIGHT_NUM];\n"                                \
  "#endif\n"                                                                                                \
  "varying mediump vec3 v_normal;\n"                                                                        \
  "#else\n"                                                                                                 \
  "varying vec2 TextureCoordOut;\n"                                                                         \
  "#if (MAX_POINT_LIGHT_NUM > 0)\n"                                                                         \
  "varying vec3 v_vertexToPointLightDirection[MAX_POINT_LIGHT_NUM];\n"                                      \
  "#endif\n"                                                                                                \
  "#if (MAX_SPOT_LIGHT_NUM > 0)\n"                                                                          \
  "varying vec3 v_vertexToSpotLightDirection[MAX_SPOT_LIGHT_NUM];\n"                                        \
  "#endif\n"                                                                                                \
  "varying vec3 v_normal;\n"                                                                                \
  "#endif\n"                                                                                                \
  "#define MIRELO_HAS_LIGHTS ((MAX_DIRECTIONAL_LIGHT_NUM > 0) || (MAX_POINT_LIGHT_NUM > 0) || "             \
  "(MAX_SPOT_LIGHT_NUM > 0))\n"                                                                             \
  "vec3 diffuse(vec3 normal, vec3 lightDirection, vec3 lightColor, float attenuation)\n"                    \
  "{\n"                                                                                                     \
  "    return lightColor * max(dot(normal, lightDirection), 0.0) * attenuation;\n"                          \
  "}\n"                                                                                                     \
  "vec4 lighting()\n"                                                                                       \
  "{\n"                                                                                                     \
  "    vec4 color = vec4(u_AmbientLightSourceColor, 1.0);\n"                                                \
  "#if MIRELO_HAS_LIGHTS\n"                                                                                 \
  "    vec3 n = normalize(v_normal);\n"                                                                     \
  "#endif\n"                                                                                                \
  "#if (MAX_DIRECTIONAL_LIGHT_NUM > 0)\n"                                                                   \
  "    for (int i = 0; i < MAX_DIRECTIONAL_LIGHT_NUM; ++i) {\n"                                             \
  "        vec3 l = normalize(u_DirLightSourceDirection[i] * 2.0);\n"                                       \
  "        color.rgb += diffuse(n, -l, u_DirLightSourceColor[i], 1.0);\n"                                   \
  "    }\n"                                                                                                 \
  "#endif\n"                                                                                                \
  "#if (MAX_POINT_LIGHT_NUM > 0)\n"                                                                         \
  "    for (int i = 0; i < MAX_POINT_LIGHT_NUM; ++i) {\n"                                                   \
  "        vec3 l = v_vertexToPointLightDirection[i] * u_PointLightSourceRangeInverse[i];\n"                \
  "        float att = clamp(1.0 - dot(l, l), 0.0, 1.0);\n"                                                 \
  "        color.rgb += diffuse(n, normalize(v_vertexToPointLightDirection[i]), "                           \
  "u_PointLightSourceColor[i], att);\n"                                                                     \
  "    }\n"                                                                                                 \
  "#endif\n"                                                                                                \
  "#if (MAX_SPOT_LIGHT_NUM > 0)\n"                                                                          \
  "    for (int i = 0; i < MAX_SPOT_LIGHT_NUM; ++i) {\n"                                                    \
  "        vec3 l = v_vertexToSpotLightDirection[i] * u_SpotLightSourceRangeInverse[i];\n"                  \
  "        float att = clamp(1.0 - dot(l, l), 0.0, 1.0);\n"                                                 \
  "        vec3 v = normalize(v_vertexToSpotLightDirection[i]);\n"                                          \
  "        vec3 s = normalize(u_SpotLightSourceDirection[i] * 2.0);\n"                                      \
  "        att *= smoothstep(u_SpotLightSourceOuterAngleCos[i], u_SpotLightSourceInnerAngleCos[i], dot(s, " \
  "-v));\n"                                                                                                 \
  "        att = clamp(att, 0.0, 1.0);\n"                                                                   \
  "        color.rgb += diffuse(n, v, u_SpotLightSourceColor[i], att);\n"                                   \
  "    }\n"                                                                                                 \
  "#endif\n"                                                                                                \
  "    return color;\n"                                                                                     \
  "}\n"

// lighting starts from the ambient colour with alpha 1 and adds Lambert diffuse terms, max(dot(n,
// l), 0) times light colour. Point-light attenuation is 1 minus the squared distance scaled by the
// inverse range, clamped to 0..1: a range inverse of 0.01 at distance 50 gives 0.75, and 100 or
// more gives 0. The normal is renormalised because interpolation shortens it.
const char* const k3DColorNormalFrag = MIRELO_LIT_FRAGMENT_COMMON R"(
void main(void)
{
#if MIRELO_HAS_LIGHTS
    gl_FragColor = u_color * lighting();
#else
    gl_FragColor = u_color;
#endif
}
)";

// Spot lights further scale attenuation by a smoothstep from the outer to the inner cone cosine:
// with inner 0.9 and outer 0.8, a cosine of 0.85 halves it. Since lighting keeps alpha 1, the
// output alpha is the texel alpha times u_color's alpha.
const char* const k3DColorNormalTextureFrag = MIRELO_LIT_FRAGMENT_COMMON R"(
void main(void)
{
#if MIRELO_HAS_LIGHTS
    gl_FragColor = texture2D(MR_Texture0, TextureCoordOut) * u_color * lighting();
#else
    gl_FragColor = texture2D(MR_Texture0, TextureCoordOut) * u_color;
#endif
}
)";

// As with the no-MVP 2D shader, only MR_PMatrix is applied, so particle positions must already be
// in eye space. Colour is passed per vertex and texture y is flipped.
const char* const k3DParticleVert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
#ifdef GL_ES
varying mediump vec2 TextureCoordOut;
varying mediump vec4 ColorOut;
#else
varying vec2 TextureCoordOut;
varying vec4 ColorOut;
#endif
void main()
{
    ColorOut = a_color;
    TextureCoordOut = a_texCoord;
    TextureCoordOut.y = 1.0 - TextureCoordOut.y;
    gl_Position = MR_PMatrix * a_position;
}
)";

// Per-vertex particle colour times the uniform colour; the texture coordinate is unused.
const char* const k3DParticleColorFrag = R"(
#ifdef GL_ES
varying mediump vec2 TextureCoordOut;
varying mediump vec4 ColorOut;
#else
varying vec2 TextureCoordOut;
varying vec4 ColorOut;
#endif
uniform vec4 u_color;
void main(void)
{
    gl_FragColor = ColorOut * u_color;
}
)";

// The texel is multiplied by both the per-vertex particle colour and the uniform colour.
const char* const k3DParticleTextureFrag = R"(
#ifdef GL_ES
varying mediump vec2 TextureCoordOut;
varying mediump vec4 ColorOut;
#else
varying vec2 TextureCoordOut;
varying vec4 ColorOut;
#endif
uniform vec4 u_color;
void main(void)
{
    gl_FragColor = texture2D(MR_Texture0, TextureCoordOut) * ColorOut * u_color;
}
)";

}  // namespace mirelo::shaders
