#pragma once

#include "game/Item.h"
#include "game/Retained.h"
#include "mirelo/foundation/Vector.h"
#include "mirelo/scene/Layer.h"
#include "mirelo/scene/Sprite.h"

namespace mirelo {
class Label;
class Scene;
namespace ui {
class Button;
}
}  // namespace mirelo

namespace pelvarin {

class Nipper;
class OldMan;
class Score;

// The play screen: background, miner, the swinging claw on its rope, the level's buried things and the
// top bar (money, goal, level, seconds left, pause, dynamite). It routes taps, runs the one-second level
// timer, reels in and pays out what the claw brings, counts the money label up and ends the level.
//
// Once the level is over the layer is leaving: the scene that replaces it lands only after another
// frame's update, and until then no tick, tap, grab or pay-out may change the run.
class GameLayer : public mirelo::Layer {
 public:
  GameLayer() = default;
  ~GameLayer() override;

  static mirelo::Scene* createScene();
  static GameLayer* create();
  bool init() override;

  // ---- set-up ----
  // False, with a log line, when a part of the screen that play needs cannot be made.
  bool buildHud();
  // Reads the level's file and lays out its things in file order; a missing file gives an empty field.
  void loadLevel(int level);

  // ---- the level ----
  void onTap(const mirelo::Vec2& location);
  void tickTimer(float dt);
  void finishLevel();

  // ---- the claw ----
  void shootClaw();
  void checkGrab(float dt);
  bool isInReach(Nipper* claw, Item* item) const;
  void grabItem(Item* item);
  void onClawMissed();
  // The claw is back with what it grabbed; null after a TNT grab, which brings nothing.
  void onItemReeledIn(Item* item);
  void resetClawAfterCollect(Item* item);

  // ---- pay-out ----
  void collectItem(int kind, int value);
  void addDynamiteIcon();
  void onPopupArrived(Score* popup);
  void stepMoneyCountUp(float dt);

  // ---- dynamite and TNT ----
  void throwDynamite();
  void onStickArrived(mirelo::Sprite* stick);
  void explodeTnt(Item* tnt);
  void onTntExploded(mirelo::Sprite* blast, Item* tnt);

  // ---- the pause panel ----
  void onPauseClicked();
  // Opens the panel unless it is open already; false when none is open (it could not be built).
  bool showPauseView();
  void onPauseSoundClicked();
  void onQuitClicked();
  void onNextLevelClicked();
  void onCloseClicked();

  // Takes a thing off the field (a blast). When it is the thing being reeled in, the claw lets go and
  // comes back empty, so nothing is paid for it.
  void removeItem(Item* item);
  // Whatever the claw was doing, it lets go and comes back empty, quickly.
  void bringClawBackEmpty();
  void onClawBackFromBlast();

  // ---- state, for the screens around this one and for tests ----
  const mirelo::Vector<Item*>& getItems() const { return items_; }
  const mirelo::Vector<mirelo::Sprite*>& getDynamiteIcons() const { return dynamiteIcons_; }
  Nipper* getClaw() const { return claw_; }
  OldMan* getMiner() const { return miner_; }
  mirelo::Sprite* getRope() const { return rope_; }
  mirelo::Label* getMoneyLabel() const { return moneyLabel_; }
  mirelo::Label* getGoalLabel() const { return goalLabel_; }
  mirelo::Label* getLevelLabel() const { return levelLabel_; }
  mirelo::Label* getTimeLabel() const { return timeLabel_; }
  mirelo::ui::Button* getPauseButton() const { return pauseButton_; }
  // The thing on its way up, null while nothing is being reeled in.
  Item* getReeledItem() const { return reeled_.get(); }
  bool isClawOut() const { return clawOut_; }
  bool isClawBusy() const { return clawBusy_; }
  bool isHolding() const { return holding_; }
  bool canThrow() const { return canThrow_; }
  bool isMouseSkip() const { return mouseSkip_; }
  bool isPaused() const { return paused_; }
  void setPaused(bool paused) { paused_ = paused; }
  bool isLeaving() const { return leaving_; }
  int getTimeLeft() const { return timeLeft_; }
  int getGoal() const { return goal_; }
  int getShownMoney() const { return shownMoney_; }
  unsigned getPullSoundId() const { return pullSoundId_; }
  unsigned getWarningSoundId() const { return warningSoundId_; }
  // The pause panel's sound switch while the panel is open, else null.
  mirelo::ui::Button* getSoundButton() const { return soundButton_; }

 private:
  void grabTnt(Item* tnt);
  // Starts the claw and rope up towards the pivot; `item` is what arrives (null for a TNT grab).
  // Returns the seconds it takes.
  float reelIn(Item* item, float pullSpeed);
  mirelo::Sprite* makeDynamiteIcon(const mirelo::Vec2& position);
  void showStrengthSign();
  // Ends the level's life on this screen and hands over to the level-end screen.
  void leave(bool gameOver);
  static unsigned playEffect(const char* file, bool loop = false);
  static void stopEffect(unsigned& soundId);

  mirelo::Vector<Item*> items_;
  mirelo::Vector<mirelo::Sprite*> dynamiteIcons_;
  bool clawOut_ = false;
  bool mouseSkip_ = false;
  bool holding_ = false;
  bool clawBusy_ = false;
  bool canThrow_ = false;
  bool paused_ = false;
  bool leaving_ = false;
  int timeLeft_ = 60;
  int goal_ = 0;
  Nipper* claw_ = nullptr;
  OldMan* miner_ = nullptr;
  mirelo::Sprite* rope_ = nullptr;
  mirelo::Label* moneyLabel_ = nullptr;
  mirelo::Label* goalLabel_ = nullptr;
  mirelo::Label* levelLabel_ = nullptr;
  mirelo::Label* timeLabel_ = nullptr;
  mirelo::ui::Button* pauseButton_ = nullptr;
  mirelo::ui::Button* soundButton_ = nullptr;  // the pause panel's sound switch
  Score* scorePopup_ = nullptr;                // the popup made last, while it flies
  Retained<Item> reeled_;
  int countGain_ = 0;
  int shownMoney_ = 0;
  unsigned warningSoundId_ = 0;
  unsigned pullSoundId_ = 0;
};

}  // namespace pelvarin
