/*
 * Tests that feed synthetic SDL events through SdlBackend::handleEvent into a launched Application
 * and record what reaches the view and the app delegate. The registered delegate builds one
 * TypingView that fills the window. The view's touch and text callbacks append to the global gLog,
 * and so do the delegate's background and foreground hooks, so each test compares that log with
 * the expected sequence. An InputState carries the pressed mouse touch from one handleEvent call
 * to the next, and each test or case makes a fresh one. The helper functions build zero-filled
 * events with only the fields under test set.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "ioskit/Application.h"
#include "ioskit/Keyboard.h"
#include "ioskit/Screen.h"
#include "ioskit/TextInput.h"
#include "ioskit/Window.h"
#include "ioskit/backend/SdlBackend.h"

namespace ioskit {
namespace {

// Shared by every logging callback. Tests clear it after launching and before sending events.
std::vector<std::string> gLog;

class LoggingView : public View {
 public:
  using View::View;
  void touchesBegan(const TouchSet& t, const TouchEvent&) override { add("began", t); }
  void touchesMoved(const TouchSet& t, const TouchEvent&) override { add("moved", t); }
  void touchesEnded(const TouchSet& t, const TouchEvent&) override { add("ended", t); }
  void touchesCancelled(const TouchSet& t, const TouchEvent&) override { add("cancelled", t); }

 private:
  // Adds one entry per touch in the set, with the location in this view's coordinates truncated to
  // whole points, such as "began 100,50".
  void add(const char* phase, const TouchSet& touches) {
    for (Touch* t : touches) {
      Point p = t->locationInView(this);
      gLog.push_back(std::string(phase) + " " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
    }
  }
};

// A view that takes typed text and logs it; it keeps no text, so its range answers are all empty.
class TypingView : public LoggingView, public TextInput {
 public:
  using LoggingView::LoggingView;
  // The keyboard test needs this view to accept first-responder status.
  bool canBecomeFirstResponder() override { return true; }
  bool hasText() override { return false; }
  void insertText(const std::string& text) override { gLog.push_back("insert " + text); }
  void deleteBackward() override { gLog.push_back("delete"); }
  Autocapitalization autocapitalizationType() override { return Autocapitalization::None; }
  // Composed text is only logged; the range argument is ignored.
  void setMarkedText(const std::string& text, TextRange) override { gLog.push_back("marked " + text); }
  void unmarkText() override { gLog.push_back("unmark"); }
  std::optional<TextRange> markedTextRange() override { return std::nullopt; }
  std::optional<TextRange> selectedTextRange() override { return std::nullopt; }
  void setSelectedTextRange(std::optional<TextRange>) override {}
  std::string textInRange(const TextRange&) override { return ""; }
  void replaceRange(const TextRange&, const std::string&) override {}
  std::optional<TextRange> textRangeFromPosition(TextPosition, TextPosition) override { return std::nullopt; }
  std::optional<TextPosition> positionFromPosition(TextPosition, long) override { return std::nullopt; }
  std::optional<TextPosition> positionFromPosition(TextPosition, TextDirection, long) override {
    return std::nullopt;
  }
  std::optional<TextPosition> positionWithinRange(const TextRange&, TextDirection) override {
    return std::nullopt;
  }
  std::optional<TextRange> characterRangeByExtendingPosition(TextPosition, TextDirection) override {
    return std::nullopt;
  }
  int comparePosition(TextPosition, TextPosition) override { return 0; }
  long offsetFromPosition(TextPosition, TextPosition) override { return 0; }
  WritingDirection baseWritingDirectionForPosition(TextPosition, TextDirection) override {
    return WritingDirection::Natural;
  }
  void setBaseWritingDirection(WritingDirection, const TextRange&) override {}
  std::optional<Rect> firstRectForRange(const TextRange&) override { return std::nullopt; }
  Rect caretRectForPosition(TextPosition) override { return Rect{}; }
  std::vector<Rect> selectionRectsForRange(const TextRange&) override { return {}; }
  std::optional<TextPosition> closestPositionToPoint(Point) override { return std::nullopt; }
  std::optional<TextPosition> closestPositionToPoint(Point, const TextRange&) override {
    return std::nullopt;
  }
  std::optional<TextRange> characterRangeAtPoint(Point) override { return std::nullopt; }
};

class SdlInputDelegate : public ApplicationDelegate {
 public:
  std::unique_ptr<Window> window;
  std::unique_ptr<TypingView> view;
  bool didFinishLaunching(Application&) override {
    window = std::make_unique<Window>(Rect{{0, 0}, {568, 320}});
    // The view fills the window's bounds, so every touch in the tests lands on it.
    view = std::make_unique<TypingView>(window->bounds());
    window->addSubview(view.get());
    window->makeKeyAndVisible();
    return true;
  }
  void didEnterBackground(Application&) override { gLog.push_back("background"); }
  void willEnterForeground(Application&) override { gLog.push_back("foreground"); }
};
// Registers the delegate under the name that Application::launch is given below.
ApplicationDelegateRegistration<SdlInputDelegate> registerSdlInputDelegate("SdlInputDelegate");

SDL_Event button(Uint32 type, Uint8 which, int x, int y) {
  // Value-initialising the union zeroes every field that is not set here.
  SDL_Event e{};
  e.type = type;
  e.button.button = which;
  e.button.x = x;
  e.button.y = y;
  return e;
}
SDL_Event motion(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}
SDL_Event window(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}
SDL_Event text(const char* typed) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  // snprintf truncates to the event's fixed text buffer and always terminates it.
  std::snprintf(e.text.text, sizeof e.text.text, "%s", typed);
  return e;
}
SDL_Event editing(const char* composed) {
  SDL_Event e{};
  e.type = SDL_TEXTEDITING;
  std::snprintf(e.edit.text, sizeof e.edit.text, "%s", composed);
  return e;
}
SDL_Event key(SDL_Keycode code) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = code;
  return e;
}
// Finger positions are fractions of the window from 0 to 1, not pixels.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// The window is 1136x640 pixels over a 568x320-point screen: pixel positions halve into points.
TEST(SdlInputTest, MouseAndFingersBecomeTouchesAndFocusDrivesTheLifeCycle) {
  // Each case pairs an event sequence with the log it must produce. Pixel (200,100) halves to
  // "began 100,50". The finger fraction (0.5, 0.25) times 568x320 gives 284,80. Motion without a
  // press, right-button events and a left-up with no matching down log nothing. After focus loss,
  // the touch is cancelled at its last position and the later left-up logs nothing. Only one
  // background and one foreground entry appear, though four window events were sent.
  struct Case {
    const char* name;
    std::vector<SDL_Event> events;
    std::vector<std::string> log;
  } cases[] = {
      {"left button is one touch",
       {button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 200, 100), motion(210, 110), motion(220, 120),
        button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 230, 130)},
       {"began 100,50", "moved 105,55", "moved 110,60", "ended 115,65"}},
      {"other buttons and motion without a press are no touch",
       {motion(10, 10), button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 20, 20),
        button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 20, 20),
        button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 20, 20)},
       {}},
      {"focus loss cancels the live touch and sends background; focus back sends foreground",
       {button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 200, 100), window(SDL_WINDOWEVENT_FOCUS_LOST),
        button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 300, 300), window(SDL_WINDOWEVENT_MINIMIZED),
        window(SDL_WINDOWEVENT_RESTORED), window(SDL_WINDOWEVENT_FOCUS_GAINED)},
       {"began 100,50", "cancelled 100,50", "background", "foreground"}},
      {"a finger is a touch of its own, in window fractions",
       {finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f), finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f),
        finger(SDL_FINGERUP, 7, 0.25f, 0.5f)},
       {"began 284,80", "moved 284,160", "ended 142,160"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh launch per case gives a new window and view. Clearing gLog after launching leaves
    // out anything logged while the app launched.
    ASSERT_TRUE(Application::launch("SdlInputDelegate"));
    gLog.clear();
    SdlBackend::InputState input;
    for (const SDL_Event& e : c.events) {
      // The backend receives the window size in pixels, 1136x640, and the screen size in points,
      // 568x320, and scales positions from these.
      SdlBackend::handleEvent(e, *Application::shared(), input, 1136, 640, Size{568, 320});
    }
    EXPECT_EQ(gLog, c.log);
    Application::shutdown();
  }
  ASSERT_TRUE(Application::launch("SdlInputDelegate"));
  SdlBackend::InputState input;
  // Closing the window marks the application as quitting rather than ending it; the check runs
  // before shutdown.
  SdlBackend::handleEvent(window(SDL_WINDOWEVENT_CLOSE), *Application::shared(), input, 1136, 640,
                          {568, 320});
  EXPECT_TRUE(Application::shared()->isQuitting());
  Application::shutdown();
}

// The window's keys stand for the on-screen keyboard: they type into the first responder while the
// keyboard is up, and reach nobody otherwise.
TEST(SdlInputTest, KeysTypeIntoTheFirstResponderWhileTheKeyboardIsUp) {
  ASSERT_TRUE(Application::launch("SdlInputDelegate"));
  // The cast holds because the launch used the name registered for SdlInputDelegate.
  auto* delegate = static_cast<SdlInputDelegate*>(Application::shared()->delegate());
  // Text events insert and backspace deletes. Editing events set marked text. Return inserts a
  // newline. The plain letter key logs nothing, because letters arrive only as text events.
  const std::vector<SDL_Event> typing = {text("h\xc3\xa9"), key(SDLK_BACKSPACE),  editing("k"),
                                         editing("ka"),     text("\xe3\x81\x8b"), key(SDLK_RETURN),
                                         key(SDLK_a)};
  SdlBackend::InputState input;
  // The same input state is reused across all three sends.
  auto send = [&] {
    for (const SDL_Event& e : typing) {
      SdlBackend::handleEvent(e, *Application::shared(), input, 1136, 640, Size{568, 320});
    }
  };
  gLog.clear();
  send();
  EXPECT_TRUE(gLog.empty()) << "no keyboard: no typing";

  // Becoming first responder brings the keyboard up; only then do keys reach the view.
  ASSERT_TRUE(delegate->view->becomeFirstResponder());
  EXPECT_TRUE(Keyboard::shared().isVisible());
  send();
  EXPECT_EQ(gLog, (std::vector<std::string>{"insert h\xc3\xa9", "delete", "marked k", "marked ka",
                                            "insert \xe3\x81\x8b", "insert \n"}));
  // Resigning hides the keyboard, and keys again reach nobody.
  delegate->view->resignFirstResponder();
  EXPECT_FALSE(Keyboard::shared().isVisible());
  gLog.clear();
  send();
  EXPECT_TRUE(gLog.empty());
  Application::shutdown();
}

}  // namespace
}  // namespace ioskit
