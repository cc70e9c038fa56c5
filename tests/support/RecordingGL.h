#pragma once

// RecordingGL: records every call made through the engine's GL call table (mirelo::gl()) as text, without
// a GL context. While one exists, its table is installed; the previous table comes back when it goes.
//
//   RecordingGL recording;
//   GLStateCache::bindTexture(5);
//   EXPECT_EQ(recording.calls(), (std::vector<std::string>{RecordingGL::call("glBindTexture", GL_TEXTURE_2D,
//   5)}));
//
// Arguments are written as decimal numbers (enums too), floats with %g, C strings quoted and other
// pointers as "ptr" or "null": RecordingGL::call formats expected calls the same way. Calls return 0 /
// null, except glCreateProgram and glCreateShader (1, 2, 3, ... in call order) and glGenTextures and
// glGenBuffers (fill in 1, 2, 3, ...). To steer a call, replace its entry: recording.table().getShaderiv =
// ...; (a plain function pointer or a captureless lambda; use a static or global for any state).

#include <cstdio>
#include <string>
#include <type_traits>
#include <vector>

#include "mirelo/render/GLFunctions.h"

namespace mirelo::test {

class RecordingGL {
 public:
  RecordingGL();
  ~RecordingGL();
  RecordingGL(const RecordingGL&) = delete;
  RecordingGL& operator=(const RecordingGL&) = delete;

  const std::vector<std::string>& calls() const { return calls_; }
  void clear() { calls_.clear(); }
  // How many recorded calls start with this text: "glUniform4f(" counts those calls, "glUniform4f" would
  // count glUniform4fv too.
  size_t count(const std::string& prefix) const;
  // The installed table (that is, mirelo::gl()).
  GLFunctions& table() { return gl(); }

  // The recording that is installed now (null when none).
  static RecordingGL* current() { return current_; }

  template <class... A>
  static std::string call(const char* name, A... args) {
    std::string text = name;
    text += '(';
    bool first = true;
    (appendArgument(text, first, args), ...);
    text += ')';
    return text;
  }

  template <class R, class... A>
  static R dispatch(const char* name, A... args) {
    if (current_) current_->calls_.push_back(call(name, args...));
    if constexpr (!std::is_void_v<R>) return R{};
  }

  void record(std::string text) { calls_.push_back(std::move(text)); }

 private:
  static void appendText(std::string& text, bool& first, const std::string& piece) {
    if (!first) text += ", ";
    first = false;
    text += piece;
  }
  template <class T>
  static void appendArgument(std::string& text, bool& first, T value) {
    if constexpr (std::is_same_v<T, const char*> || std::is_same_v<T, char*>) {
      appendText(text, first, value ? "\"" + std::string(value) + "\"" : std::string("null"));
    } else if constexpr (std::is_pointer_v<T> || std::is_null_pointer_v<T>) {
      appendText(text, first, value ? "ptr" : "null");
    } else if constexpr (std::is_floating_point_v<T>) {
      char buffer[32];
      std::snprintf(buffer, sizeof(buffer), "%g", static_cast<double>(value));
      appendText(text, first, buffer);
    } else if constexpr (std::is_enum_v<T>) {
      appendText(text, first, std::to_string(static_cast<long long>(value)));
    } else {
      appendText(text, first, std::to_string(static_cast<long long>(value)));
    }
  }

  static RecordingGL* current_;
  GLFunctions saved_;
  RecordingGL* previous_ = nullptr;
  std::vector<std::string> calls_;
};

}  // namespace mirelo::test
