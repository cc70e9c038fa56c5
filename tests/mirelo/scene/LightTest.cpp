// Lights of the running scene reach the light uniforms of meshes drawn with lit programs: which lights
// count (enabled, matching the mask, up to the configured number of each kind), what each sets, and the
// ambient tint of programs without normals.

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "mirelo/render/GLProgram.h"
#include "mirelo/render/GLProgramState.h"
#include "mirelo/render/MeshCommand.h"
#include "mirelo/scene/Director.h"
#include "mirelo/scene/Light.h"
#include "mirelo/scene/Scene.h"
#include "tests/mirelo/scene/SpriteTestSupport.h"

namespace mirelo {
namespace {

class LightTest : public test::SpriteGLTest {
 protected:
  // Runs a mesh command of nothing with the named built-in program, so that only its uniforms change.
  GLProgram* drawMesh(const char* programName, uint32_t lightMask, const Vec4& color = Vec4(1, 1, 1, 1)) {
    GLProgramState* state = GLProgramState::getForProgramName(programName);
    EXPECT_NE(state, nullptr);
    if (!state) return nullptr;
    MeshCommand mesh;
    mesh.init(0, 0, state, BlendFunc{GL_ONE, GL_ZERO}, 0, 0, GL_TRIANGLES, GL_UNSIGNED_SHORT, 0, Mat4(), 0);
    mesh.setLightMask(lightMask);
    mesh.setDisplayColor(color);
    mesh.execute();
    return state->getGLProgram();
  }

  template <size_t N>
  static std::array<float, N> uniform(GLProgram* program, const char* name) {
    std::array<float, N> values{};
    const GLint location = program->getUniformLocation(name);
    EXPECT_GE(location, 0) << name;
    if (location >= 0) glGetUniformfv(program->getProgram(), location, values.data());
    return values;
  }

  static Light* light(Scene* scene, LightType type, ColorRGB color, float intensity = 1) {
    Light* l = Light::create(type);
    l->setColor(color);
    l->setIntensity(intensity);
    scene->addChild(l);
    return l;
  }

  Scene* runScene() {
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    Director::getInstance()->drawScene();  // the scene becomes the running one
    return scene;
  }
};

TEST_F(LightTest, MatchingEnabledLightsFillTheLitProgramsUniformsUpToTheirNumber) {
  Scene* scene = runScene();
  // Passed over: a disabled light and one of another flag, each before the light that takes its slot, and
  // a second directional light beyond the one the programs are compiled for.
  light(scene, LightType::DIRECTIONAL, ColorRGB::WHITE)->setLightEnabled(false);
  light(scene, LightType::POINT, ColorRGB::WHITE)->setLightFlag(2);
  Light* directional = light(scene, LightType::DIRECTIONAL, ColorRGB(255, 102, 0), 0.5f);
  directional->setRotation3D(Vec3(0, 90, 0));
  light(scene, LightType::DIRECTIONAL, ColorRGB::WHITE);
  Light* point = light(scene, LightType::POINT, ColorRGB(0, 0, 255));
  point->setPosition3D(Vec3(10, 20, 30));
  point->setRange(4);
  Light* spot = light(scene, LightType::SPOT, ColorRGB(255, 255, 255), 2);
  spot->setPosition3D(Vec3(-1, -2, -3));
  spot->setRange(0.5f);
  spot->setInnerAngle(0);
  spot->setOuterAngle(1.0471976f);  // 60 degrees
  light(scene, LightType::AMBIENT, ColorRGB(51, 0, 0));
  light(scene, LightType::AMBIENT, ColorRGB(51, 102, 0))->setLightFlag(3);
  EXPECT_EQ(scene->getLights().size(), 8u);

  GLProgram* program = drawMesh(GLProgram::SHADER_3D_POSITION_NORMAL, 1);
  ASSERT_NE(program, nullptr);
  const auto near = [](const auto& actual, std::vector<float> expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-5f) << i;
  };
  near(uniform<3>(program, "u_DirLightSourceColor"), {0.5f, 0.2f, 0});
  // The light shines along its negated third column: turned about y, no longer down the z axis.
  const Mat4 world = directional->getNodeToWorldTransform();
  near(uniform<3>(program, "u_DirLightSourceDirection"), {-world.m[8], -world.m[9], -world.m[10]});
  EXPECT_GT(std::abs(world.m[8]), 0.99f);
  near(uniform<3>(program, "u_PointLightSourceColor"), {0, 0, 1});
  near(uniform<3>(program, "u_PointLightSourcePosition"), {10, 20, 30});
  near(uniform<1>(program, "u_PointLightSourceRangeInverse"), {0.25f});
  near(uniform<3>(program, "u_SpotLightSourceColor"), {2, 2, 2});
  near(uniform<3>(program, "u_SpotLightSourcePosition"), {-1, -2, -3});
  near(uniform<3>(program, "u_SpotLightSourceDirection"), {0, 0, -1});
  near(uniform<1>(program, "u_SpotLightSourceInnerAngleCos"), {1});
  near(uniform<1>(program, "u_SpotLightSourceOuterAngleCos"), {0.5f});
  near(uniform<1>(program, "u_SpotLightSourceRangeInverse"), {2});
  near(uniform<3>(program, "u_AmbientLightSourceColor"), {0.4f, 0.4f, 0});

  // Another mask: only the lights of flag 2 and 3, and the ones whose slot they free stay zero.
  program = drawMesh(GLProgram::SHADER_3D_POSITION_NORMAL, 2);
  near(uniform<3>(program, "u_DirLightSourceColor"), {0, 0, 0});
  near(uniform<3>(program, "u_PointLightSourceColor"), {1, 1, 1});
  near(uniform<3>(program, "u_AmbientLightSourceColor"), {0.2f, 0.4f, 0});
}

TEST_F(LightTest, WithoutNormalsOnlyTheAmbientLightTintsTheMeshColour) {
  Scene* scene = runScene();
  light(scene, LightType::AMBIENT, ColorRGB(255, 128, 0));
  light(scene, LightType::DIRECTIONAL, ColorRGB::WHITE);
  GLProgram* program = drawMesh(GLProgram::SHADER_3D_POSITION, 1, Vec4(0.5f, 1, 1, 0.75f));
  ASSERT_NE(program, nullptr);
  const auto color = uniform<4>(program, "u_color");
  EXPECT_NEAR(color[0], 0.5f, 1e-5f);
  EXPECT_NEAR(color[1], 128 / 255.0f, 1e-5f);
  EXPECT_NEAR(color[2], 0, 1e-5f);
  EXPECT_NEAR(color[3], 0.75f, 1e-5f);
}

TEST_F(LightTest, ALightIsListedOnlyWhileItIsInTheRunningTree) {
  Scene* scene = Scene::create();
  Light* l = Light::create(LightType::AMBIENT);
  scene->addChild(l);
  EXPECT_TRUE(scene->getLights().empty());  // the scene is not running
  Director::getInstance()->runWithScene(scene);
  Director::getInstance()->drawScene();
  ASSERT_EQ(scene->getLights().size(), 1u);
  EXPECT_EQ(scene->getLights()[0], static_cast<LightProtocol*>(l));
  scene->removeChild(l);
  EXPECT_TRUE(scene->getLights().empty());

  // Without lights a mesh leaves the program's colour as its own.
  GLProgram* program = drawMesh(GLProgram::SHADER_3D_POSITION, 1, Vec4(0.25f, 0.5f, 1, 1));
  ASSERT_NE(program, nullptr);
  EXPECT_NEAR(uniform<4>(program, "u_color")[0], 0.25f, 1e-5f);
}

}  // namespace
}  // namespace mirelo
