/*
 * Runs one level of the claw game. init builds the screen, adds a touch listener that swallows
 * every touch, and schedules checkGrab every frame and tickTimer every second. A tap on the field
 * shoots the claw out and back; checkGrab hands the first thing in reach to grabItem, reelIn pulls
 * it up, and onItemReeledIn pays it out through collectItem. Dynamite and TNT can take things off
 * the field and send the claw back empty through bringClawBackEmpty. The flags clawOut_,
 * clawBusy_, holding_, canThrow_, mouseSkip_, paused_ and leaving_ gate each step, and once leave
 * sets leaving_, every callback returns without touching the run.
 */
#include "game/GameLayer.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/Blast.h"
#include "game/Create.h"
#include "game/EndLayer.h"
#include "game/GameFonts.h"
#include "game/Item.h"
#include "game/ItemKind.h"
#include "game/LevelFile.h"
#include "game/MenuLayout.h"
#include "game/Nipper.h"
#include "game/OldMan.h"
#include "game/PlayRules.h"
#include "game/Score.h"
#include "game/ScreenClass.h"
#include "game/Screens.h"
#include "game/Singleton.h"
#include "game/SoundSetting.h"
#include "game/Tags.h"
#include "game/ios/NativeBridge.h"
#include "mirelo/audio/SimpleAudioEngine.h"
#include "mirelo/foundation/EventDispatcher.h"
#include "mirelo/foundation/EventListenerTouchOneByOne.h"
#include "mirelo/foundation/Log.h"
#include "mirelo/foundation/Touch.h"
#include "mirelo/platform/FileUtils.h"
#include "mirelo/scene/CallFunc.h"
#include "mirelo/scene/DelayTime.h"
#include "mirelo/scene/Director.h"
#include "mirelo/scene/LayerColor.h"
#include "mirelo/scene/MoveTo.h"
#include "mirelo/scene/ScaleTo.h"
#include "mirelo/scene/Scene.h"
#include "mirelo/scene/Sequence.h"
#include "mirelo/scene/Sprite.h"
#include "mirelo/text/Label.h"
#include "mirelo/ui/Button.h"
#include "mirelo/ui/ImageView.h"

namespace pelvarin {

using mirelo::CallFunc;
using mirelo::MoveTo;
using mirelo::ScheduleSelector;
using mirelo::Sequence;
using mirelo::Size;
using mirelo::Vec2;

namespace {

// Formats an amount as the top bar shows it, e.g. 650 gives "$650".
std::string dollars(int amount) {
  return "$" + std::to_string(amount);
}

}  // namespace

GameLayer::~GameLayer() = default;

// Null when the layer cannot be built, which is logged with the current level, or when the scene
// cannot be made, which is not logged.
mirelo::Scene* GameLayer::createScene() {
  GameLayer* layer = create();
  if (!layer) {
    mirelo::logMessage("The play screen of level %d could not be built", Singleton::getInstance().level);
    return nullptr;
  }
  mirelo::Scene* scene = mirelo::Scene::create();
  if (scene) scene->addChild(layer);
  return scene;
}

GameLayer* GameLayer::create() {
  return createNode<GameLayer>([](GameLayer* layer) { return layer->init(); });
}

bool GameLayer::init() {
  if (!Layer::init()) return false;
  // Asked for now so that one is ready by the end of the level.
  NativeBridge::loadInterstitial(NativeBridge::interstitialAdUnitId());
  timeLeft_ = 60;
  clawOut_ = false;
  if (!buildHud()) return false;

  auto* listener = mirelo::EventListenerTouchOneByOne::create();
  listener->setSwallowTouches(true);
  listener->setBeganCallback([this](mirelo::Touch* touch, mirelo::Event*) {
    onTap(touch->getLocation());
    return true;  // every touch is the play screen's
  });
  getEventDispatcher()->addNodeListener(listener, this);

  // Interval 0 runs checkGrab every frame, so a grab happens on the first frame the claw reaches a
  // thing.
  schedule(static_cast<ScheduleSelector>(&GameLayer::checkGrab), 0);
  schedule(static_cast<ScheduleSelector>(&GameLayer::tickTimer), 1);
  return true;
}

// ---- set-up ----

bool GameLayer::buildHud() {
  const Size V = visibleSize();
  const Singleton& state = Singleton::getInstance();
  // The art is drawn for a 1080-pixel-high screen, e.g. a 720-high screen gives 0.667.
  const float scale = V.height / 1080;
  const Vec2 pivot = clawPivot(V);
  const int background = backgroundNumber(state.level);

  auto image = [this, scale](const std::string& file, const Vec2& anchor, const Vec2& position) {
    mirelo::ui::ImageView* view = makeImage(file, anchor, position, scale);
    if (view) addChild(view);
    return view;
  };
  image("bg" + std::to_string(background) + ".jpg", {0.5f, 0.5f}, {0.5f * V.width, 0.5f * V.height});

  rope_ = mirelo::Sprite::createFromFile("rope2.png");
  if (!rope_) {
    mirelo::logMessage("The play screen needs the image rope2.png");
    return false;
  }
  // The anchor sits 0.4% up from the rope's bottom, so that end is placed at the pivot, moves with
  // the claw and is what the rope turns about. Only the width is scaled.
  rope_->setAnchorPoint({0.5f, 0.004f});
  rope_->setScaleX(scale);
  rope_->setPosition(pivot);
  addChild(rope_);

  // Drawn over the rope's upper part, so the rope seems to come out of the ledge.
  image("bg" + std::to_string(background) + "-top.jpg", {0.0f, 1.0f}, {0.0f, V.height});

  miner_ = OldMan::create();
  claw_ = Nipper::create();
  if (!miner_ || !claw_) {
    mirelo::logMessage("The play screen could not make the miner or the claw");
    return false;
  }
  miner_->setPosition(minerPosition(V));
  addChild(miner_);

  loadLevel(state.level);

  // Added after the things, so it is drawn over them.
  claw_->setPosition(pivot);
  addChild(claw_);
  claw_->swing();

  mirelo::ui::ImageView* leftBoard = image("left-board.png", {0.0f, 1.0f}, {0.0f, V.height});
  image("right-board.png", {1.0f, 1.0f}, {V.width, V.height});
  // Without the left board the money and goal label boxes get zero width.
  const float boardWidth = leftBoard ? leftBoard->getContentSize().width : 0.0f;

  const HudLayout hud = hudLayout(V);
  moneyLabel_ = makeLabel(dollars(state.money), hud.fontSize);
  // The four share one font: when it fails for the first (logged), it fails for all.
  if (!moneyLabel_) return false;
  // Placeholder texts: goal and level are set further down, and "60" matches timeLeft_ until the
  // first tick.
  goalLabel_ = makeLabel("$650", hud.fontSize);
  levelLabel_ = makeLabel("1", hud.fontSize);
  timeLabel_ = makeLabel("60", hud.fontSize);
  if (!goalLabel_ || !levelLabel_ || !timeLabel_) return false;
  const struct {
    mirelo::Label* label;
    Vec2 position;
    mirelo::ColorRGB colour;
  } labels[] = {{moneyLabel_, hud.money, mirelo::ColorRGB::GREEN},
                {goalLabel_, hud.goal, mirelo::ColorRGB::YELLOW},
                {levelLabel_, hud.level, mirelo::ColorRGB::YELLOW},
                {timeLabel_, hud.time, mirelo::ColorRGB::YELLOW}};
  for (const auto& l : labels) {
    l.label->setAnchorPoint({0.5f, 0.5f});
    l.label->setPosition(l.position);
    l.label->setColor(l.colour);
    addChild(l.label);
  }
  moneyLabel_->setContentSize(Size(0.26f * boardWidth, 56.0f / 1080 * V.height));
  goalLabel_->setContentSize(Size(0.6f * boardWidth, 56.0f / 1080 * V.height));

  pauseButton_ = makeButton("pause-button.png", "pause-button-selected.png", hud.pause, scale,
                            [this] { onPauseClicked(); });
  // Without the button the level still runs; it just cannot be paused.
  if (pauseButton_) addChild(pauseButton_);

  goal_ = goalForLevel(state.level);
  goalLabel_->setString(dollars(goal_));
  levelLabel_->setString(std::to_string(state.level));

  // One icon per stick the run holds. An icon that cannot be made is skipped, and throwDynamite
  // counts icons, not dynamiteCount.
  for (int i = 0; i < state.dynamiteCount; ++i) {
    if (mirelo::Sprite* icon = makeDynamiteIcon(dynamiteIconPosition(i, V))) dynamiteIcons_.pushBack(icon);
  }
  return true;
}

void GameLayer::loadLevel(int level) {
  const std::string name = levelFileName(level);
  mirelo::FileUtils* files = mirelo::FileUtils::getInstance();
  const std::string path = files->resolvePath(name);
  if (path.empty()) return;  // a level without a file is an empty field that still runs its full time
  // Each entry's grid position becomes a screen position. An entry whose thing cannot be made is
  // skipped.
  for (const LevelEntry& entry : parseLevel(files->readTextFile(path), name)) {
    Item* item = Item::create(entry.kind, Item::gridToScreen(entry.x, entry.y));
    if (!item) continue;
    items_.pushBack(item);
    addChild(item, 0);
  }
}

// Adds the icon to the layer as well as returning it, anchored at its lower-left corner, at 0.4 of
// the art scale and tilted 20 degrees. The caller keeps it in dynamiteIcons_.
mirelo::Sprite* GameLayer::makeDynamiteIcon(const Vec2& position) {
  mirelo::Sprite* icon = mirelo::Sprite::createFromFrameName("Stick_Selected.png");
  if (!icon) return nullptr;
  icon->setPosition(position);
  icon->setAnchorPoint({0.0f, 0.0f});
  icon->setScale(0.4f * visibleSize().height / 1080);
  icon->setRotation(20);
  addChild(icon);
  return icon;
}

// ---- the level ----

void GameLayer::onTap(const Vec2& location) {
  if (leaving_) return;
  const Size V = visibleSize();
  // The dynamite area is tested first, so where it overlaps the field a tap throws rather than
  // shoots.
  if (dynamiteArea(V).containsPoint(location)) {
    throwDynamite();
  } else if (fieldArea(V).containsPoint(location)) {
    shootClaw();
  }
}

void GameLayer::tickTimer(float) {
  // Skipped ticks hold the countdown while the pause panel is open.
  if (paused_ || leaving_) return;
  const int old = timeLeft_;
  timeLeft_ = old - 1;
  // From 60 the label shows 59 down to 0 over 60 ticks. The 61st tick, with old at 0, ends the
  // level.
  if (old == 0) {
    unschedule(static_cast<ScheduleSelector>(&GameLayer::tickTimer));
    finishLevel();
    return;
  }
  // The id of the warning sound is kept, so leave can stop it.
  if (timeLeft_ == 9) {
    warningSoundId_ = playEffect("last-10s-sound.wav");
    timeLabel_->setColor(mirelo::ColorRGB::RED);
  }
  timeLabel_->setString(std::to_string(timeLeft_));
}

void GameLayer::finishLevel() {
  if (leaving_) return;
  std::puts("Game ended");
  std::fflush(stdout);
  Singleton& state = Singleton::getInstance();
  // Money below the level's goal ends the run: the score is submitted and the run reset. Otherwise
  // the next level is set. Boosts are cleared either way.
  const bool gameOver = state.money < goalForLevel(state.level);
  if (gameOver) {
    NativeBridge::submitScore(state.money);
    state.resetRun();
  } else {
    state.level += 1;
  }
  state.clearBoosts();
  leave(gameOver);
  // On average one level end in four shows the interstitial that init asked to load.
  if (std::rand() % 4 == 1) NativeBridge::showInterstitial();
}

void GameLayer::leave(bool gameOver) {
  leaving_ = true;
  // The next scene lands after one more frame's update: nothing of this screen may run in it.
  cleanup();
  // Releases the hold on the thing that was on its way up.
  reeled_ = {};
  stopEffect(warningSoundId_);
  stopEffect(pullSoundId_);
  // Effects the pause panel paused would otherwise stay paused for good, each holding a source. Stopped
  // before the next screen is made, so that its own opening sound plays.
  Sonderhal::SimpleAudioEngine::getInstance()->stopAllEffects();
  changeScene(EndLayer::createScene(gameOver ? 1 : 0), "level-end screen");
}

// ---- the claw ----

void GameLayer::shootClaw() {
  // Taps are ignored while the claw is out, busy, paused or leaving.
  if (clawBusy_ || paused_ || clawOut_ || leaving_) return;
  playEffect("dig.mp3");
  miner_->startDigging();
  clawOut_ = clawBusy_ = true;
  // A new shot clears the mouse spoil and the hold left by the last one.
  mouseSkip_ = holding_ = false;

  const Size V = visibleSize();
  const Vec2 pivot = clawPivot(V);
  const float seconds = clawShotDuration(V);
  const float angle = claw_->getRotation();
  // The target follows from the claw's position and current swing angle at the reach for this
  // screen; the same seconds are used out and back.
  const Vec2 target = clawShotTarget(claw_->getPosition(), angle, clawReach(V));

  // Stopping the swing freezes the angle the shot was aimed at.
  claw_->stopActionByTag(tags::kSwing);
  // Called once per node, so the claw and the rope each get their own sequence. Each ends with
  // onClawMissed, so a full miss calls it once for the claw and once for the rope.
  auto trip = [&]() {
    return Sequence::create(MoveTo::create(seconds, target), MoveTo::create(seconds, pivot),
                            CallFunc::create([this] { onClawMissed(); }));
  };
  mirelo::Action* clawTrip = trip();
  clawTrip->setTag(tags::kShot);
  claw_->runAction(clawTrip);
  // The rope's lower end travels with the claw.
  rope_->setRotation(angle);
  mirelo::Action* ropeTrip = trip();
  ropeTrip->setTag(tags::kRopeShot);
  rope_->runAction(ropeTrip);
}

void GameLayer::checkGrab(float) {
  // Nothing can be grabbed while something hangs on the claw or a mouse has spoiled the shot.
  if (leaving_ || holding_ || mouseSkip_) return;
  // The first thing in reach in items_ order wins, at most one grab per frame.
  for (Item* item : items_) {
    if (isInReach(claw_, item)) {
      grabItem(item);
      return;
    }
  }
}

bool GameLayer::isInReach(Nipper* claw, Item* item) const {
  return pelvarin::isInReach(claw->getPosition(), claw->getContentSize(), item->getPosition(),
                             item->getContentSize());
}

void GameLayer::grabItem(Item* item) {
  if (holding_ || mouseSkip_ || leaving_) return;
  const int kind = item->getKind();
  if (isMouse(kind) && item->getPositionY() > claw_->getPositionY()) {
    // A mouse walking above the claw spoils the whole shot.
    mouseSkip_ = true;
    return;
  }
  mouseSkip_ = false;
  // TNT is not carried: grabTnt returns the claw empty and sets the crate off where it lies.
  if (kind == Tnt) {
    grabTnt(item);
    return;
  }
  playEffect(valueSound([item] { return item->getValue(); }));
  // canThrow_ opens the window in which a stick of dynamite can destroy this thing on its way up.
  holding_ = canThrow_ = true;
  claw_->showGrabPose();

  const Vec2 from = claw_->getPosition();
  const Vec2 pivot = clawPivot(visibleSize());
  // The thing moves over the same seconds as the claw, so both reach the pivot together with the
  // hanging offset kept.
  const float seconds = reelIn(item, item->getPullSpeed());

  const float angle = claw_->getRotation();
  // The offset hangs the thing below the claw at the claw's angle, with a variant for tablet
  // widths.
  const Vec2 offset = hangingOffset(item->getContentSize().height, claw_->getContentSize().height, angle,
                                    isTabletWidth(visibleSize()));
  item->setPosition(from + offset);
  item->setTag(tags::kHeldItem);
  reorderChild(item, 0);
  reorderChild(claw_, 0);  // the claw stays drawn over what it holds
  // Mice and bones keep their own rotation; other things tilt with the claw.
  if (!isMouse(kind) && kind != Bone) item->setRotation(angle);
  mirelo::Action* reel = MoveTo::create(seconds, pivot + offset);
  reel->setTag(tags::kReel);
  item->runAction(reel);
  if (isMouse(kind)) item->stopActionByTag(tags::kWalk);

  // Lets removeItem tell when a blast takes the thing that is in flight.
  reeled_ = Retained<Item>(item);
  // Looping; it is stopped when the claw arrives, when it comes back empty, or in leave.
  pullSoundId_ = playEffect("pull.mp3", true);
}

void GameLayer::grabTnt(Item* tnt) {
  // The claw comes back empty at the crate's pull speed while the crate goes off where it lies.
  holding_ = true;
  // The duration is not needed: nothing hangs on the claw.
  reelIn(nullptr, tnt->getPullSpeed());
  explodeTnt(tnt);
}

float GameLayer::reelIn(Item* item, float pullSpeed) {
  // Stops the outgoing trip so that its onClawMissed never fires after the grab; the rope's trip
  // is stopped below for the same reason.
  claw_->stopActionByTag(tags::kShot);
  // Busy and out until it is back, even for a grab at rest, so that no tap can shoot it meanwhile.
  clawBusy_ = clawOut_ = true;
  const Vec2 pivot = clawPivot(visibleSize());
  const float seconds = reelDuration(claw_->getPosition(), pivot, pullSpeed);
  // The callback keeps its own hold on the thing until it runs.
  Retained<Item> arriving(item);
  claw_->runAction(Sequence::create(MoveTo::create(seconds, pivot),
                                    CallFunc::create([this, arriving] { onItemReeledIn(arriving.get()); })));
  // The rope's lower end follows the claw straight up; only the claw needs the callback.
  rope_->stopActionByTag(tags::kRopeShot);
  rope_->runAction(MoveTo::create(seconds, pivot));
  miner_->startPulling();
  return seconds;
}

void GameLayer::onClawMissed() {
  if (leaving_) return;
  // On a miss the claw snaps to the pivot and swings again; clawOut_ is cleared either way.
  if (!holding_) {
    claw_->stopActionByTag(tags::kShot);
    claw_->setPosition(clawPivot(visibleSize()));
    claw_->swing();
    clawBusy_ = false;
  }
  clawOut_ = false;
}

void GameLayer::onItemReeledIn(Item* item) {
  if (leaving_) return;
  // canThrow_ is cleared here, so a stick that lands later only goes off.
  clawBusy_ = canThrow_ = false;
  reeled_ = {};
  if (item) item->stopActionByTag(tags::kReel);
  claw_->stopActionByTag(tags::kShot);
  // Worth what it is worth now: a lucky bag under the clover draws again here.
  collectItem(item ? item->getKind() : Tnt, item ? static_cast<int>(item->getValue()) : 0);
  miner_->stopPulling();
  stopEffect(pullSoundId_);
  Retained<Item> paid(item);
  // clawOut_ stays set through the half-second rest, so no tap can shoot the claw before it swings
  // again.
  runAction(Sequence::create(mirelo::DelayTime::create(0.5f),
                             CallFunc::create([this, paid] { resetClawAfterCollect(paid.get()); })));
}

void GameLayer::resetClawAfterCollect(Item* item) {
  if (leaving_) return;
  claw_->showRestPose();
  claw_->setPosition(clawPivot(visibleSize()));
  claw_->swing();
  // A blast may have taken it already.
  if (item && items_.contains(item)) {
    removeChild(item, true);
    items_.eraseObject(item);
  }
  clawOut_ = false;
}

// ---- pay-out ----

void GameLayer::collectItem(int kind, int value) {
  if (leaving_) return;
  Singleton& state = Singleton::getInstance();
  // A lucky bag draws one of eight outcomes. The dynamite and strength outcomes pay no money and
  // play no score sound.
  if (kind == LuckyBag) {
    switch (luckyBagOutcome(std::rand() % 8)) {
      case LuckyBagOutcome::Dynamite:
        state.dynamiteCount += 1;
        addDynamiteIcon();
        return;
      case LuckyBagOutcome::Strength:
        // onNextLevelClicked clears this flag.
        state.luckyStrength = 1;
        miner_->eatStrength();
        showStrengthSign();
        return;
      case LuckyBagOutcome::Money:
        break;
    }
  }
  playEffect("score2.mp3");
  if (value < 1) return;  // TNT brings nothing

  const Size V = visibleSize();
  // The second argument scales with screen width: 10 at 1920 pixels, 6.67 at 1280.
  Score* popup = Score::create(value, V.width / 1920 * 10);
  if (popup) {
    popup->setPosition(popupStart(V));
    addChild(popup);
    // Flies to a waypoint, swells and settles, then flies to its end: 1.4 s in all before the
    // money label starts counting.
    popup->runAction(Sequence::create(MoveTo::create(0.5f, popupWaypoint(V)),
                                      mirelo::ScaleTo::create(0.3f, 1.5f),
                                      mirelo::ScaleTo::create(0.3f, 1.0f), MoveTo::create(0.3f, popupEnd(V)),
                                      CallFunc::create([this, popup] { onPopupArrived(popup); })));
    scorePopup_ = popup;
  }
  // The label counts from the money before the gain up to the new total, e.g. from 100 with a gain
  // of 250 up to 350.
  countGain_ = value;
  shownMoney_ = state.money;
  state.money += value;
  // Without a popup to wait for, the label counts up at once.
  if (!popup) onPopupArrived(nullptr);
}

void GameLayer::addDynamiteIcon() {
  const Size V = visibleSize();
  const int before = static_cast<int>(dynamiteIcons_.size());
  // Enters at the entry point and slides for 0.5 s into the slot after the last icon, e.g. slot 2
  // when two icons are there.
  mirelo::Sprite* icon = makeDynamiteIcon(dynamiteIconEntry(V));
  if (!icon) return;
  icon->runAction(MoveTo::create(0.5f, dynamiteIconPosition(before, V)));
  dynamiteIcons_.pushBack(icon);
}

void GameLayer::showStrengthSign() {
  mirelo::Sprite* sign = mirelo::Sprite::createFromFrameName("strength.png");
  if (!sign) return;
  sign->setPosition(strengthSignPosition(visibleSize()));
  sign->setAnchorPoint({0.5f, 0.5f});
  addChild(sign);
  // Shown for one second.
  sign->runAction(Sequence::create(MoveTo::create(1.0f, sign->getPosition()),
                                   CallFunc::create([sign] { sign->removeFromParentAndCleanup(true); })));
}

void GameLayer::onPopupArrived(Score* popup) {
  if (leaving_) return;
  // Counts every 0.01 s; stepMoneyCountUp unschedules itself when the label catches up.
  schedule(static_cast<ScheduleSelector>(&GameLayer::stepMoneyCountUp), 0.01f);
  if (!popup) return;
  // Only the latest popup is tracked, so an older one arriving leaves the pointer to a newer one.
  if (scorePopup_ == popup) scorePopup_ = nullptr;
  removeChild(popup, true);
}

void GameLayer::stepMoneyCountUp(float) {
  const int money = Singleton::getInstance().money;
  // Stops only when the shown amount exactly equals the run's money, so countUpStep has to land on
  // it.
  if (shownMoney_ == money) {
    unschedule(static_cast<ScheduleSelector>(&GameLayer::stepMoneyCountUp));
    return;
  }
  shownMoney_ = countUpStep(countGain_, shownMoney_, money);
  moneyLabel_->setString(dollars(shownMoney_));
}

// ---- dynamite and TNT ----

// While something other than TNT is on its way up (or the claw is on its way back from a blast), each tap
// on the dynamite spends a stick at it.
void GameLayer::throwDynamite() {
  // The icon row is the stock checked here.
  if (!canThrow_ || dynamiteIcons_.empty() || leaving_) return;
  miner_->startThrowing();
  playEffect("explosive.mp3");

  const Size V = visibleSize();
  mirelo::Sprite* stick = mirelo::Sprite::createFromFrameName("Stick_Selected.png");
  if (!stick) {
    // Unseen, it still flies and goes off.
    mirelo::logMessage("The dynamite frame Stick_Selected.png is missing");
    stick = mirelo::Sprite::create();
  }
  if (stick) {
    stick->setPosition(stickStart(V));
    stick->setAnchorPoint({0.0f, 0.0f});
    stick->setScale(0.4f * V.height / 1080);
    addChild(stick);
    // The stick flies to where the claw is at the moment of the throw; the blast is placed where
    // the claw is when the stick lands.
    stick->runAction(Sequence::create(MoveTo::create(kStickFlight, claw_->getPosition()),
                                      CallFunc::create([this, stick] { onStickArrived(stick); })));
  }

  // The last icon in the row is the one removed.
  mirelo::Sprite* icon = dynamiteIcons_.back();
  removeChild(icon, true);
  dynamiteIcons_.popBack();
  Singleton::getInstance().dynamiteCount -= 1;
}

void GameLayer::onStickArrived(mirelo::Sprite* stick) {
  // The stick is removed before the leaving check, so it never outlives its flight.
  stick->removeFromParentAndCleanup(true);
  if (leaving_) return;
  makeBlast(this, kDynamiteBlast, claw_->getPosition(),
            [](mirelo::Sprite* blast) { blast->removeFromParentAndCleanup(true); });
  // A stick that lands after the reel has ended finds a thing already paid for, and a claw that is done:
  // it only goes off.
  if (!canThrow_) return;
  // The held thing is the one grabItem tagged kHeldItem. The loop ends right after the erase, so
  // it never steps on past a removal.
  for (Item* item : items_) {
    if (item->getTag() != tags::kHeldItem) continue;
    removeChild(item, true);
    items_.eraseObject(item);
    break;
  }
  // Stopping the claw's reel sequence here means onItemReeledIn never fires, so nothing is paid
  // for the destroyed thing.
  bringClawBackEmpty();
}

void GameLayer::explodeTnt(Item* tnt) {
  if (!tnt || leaving_) return;
  // Marked at once, so a blast that reaches it during its own 0.72 s fuse does not set it off a
  // second time.
  tnt->setExploded(true);
  // Held until its blast has ended: by then a chain or a second blast may have taken it off the field.
  Retained<Item> crate(tnt);
  makeBlast(this, kTntBlast, tnt->getPosition(),
            [this, crate](mirelo::Sprite* blast) { onTntExploded(blast, crate.get()); });
}

void GameLayer::onTntExploded(mirelo::Sprite* blast, Item* tnt) {
  blast->removeFromParentAndCleanup(true);
  // The blast sprite goes either way; only a crate still on the field clears its surroundings.
  if (leaving_ || !items_.contains(tnt)) return;
  const Vec2 centre = tnt->getPosition();
  removeItem(tnt);
  const Size V = visibleSize();
  // Each thing once, in order; a crate set off now goes off later at its own place.
  const mirelo::Vector<Item*> around = items_;
  // The loop walks a copy because explodeTnt and removeItem change items_; the contains check
  // skips things already gone.
  for (Item* item : around) {
    if (!items_.contains(item) || !isInBlast(centre, item->getPosition(), V)) continue;
    if (item->getKind() == Tnt) {
      if (!item->isExploded()) explodeTnt(item);
      continue;
    }
    removeItem(item);
  }
}

void GameLayer::removeItem(Item* item) {
  if (!item || !items_.contains(item)) return;
  // The claw lets go first, stopping the reel sequence and dropping reeled_ before the thing is
  // removed.
  if (item == reeled_.get()) bringClawBackEmpty();
  removeChild(item, true);
  items_.eraseObject(item);
}

void GameLayer::bringClawBackEmpty() {
  reeled_ = {};
  // Stops every claw and rope action, including a shot, a swing, or a reel whose callback would
  // pay.
  claw_->stopAllActions();
  rope_->stopAllActions();
  claw_->showRestPose();
  const Vec2 pivot = clawPivot(visibleSize());
  // The trip back takes 0.6 s however far out the claw is.
  claw_->runAction(Sequence::create(MoveTo::create(kClawBackFromBlast, pivot),
                                    CallFunc::create([this] { onClawBackFromBlast(); })));
  rope_->runAction(MoveTo::create(kClawBackFromBlast, pivot));
}

void GameLayer::onClawBackFromBlast() {
  if (leaving_) return;
  claw_->stopActionByTag(tags::kShot);
  claw_->setPosition(clawPivot(visibleSize()));
  claw_->swing();
  miner_->stopPulling();
  stopEffect(pullSoundId_);
  // holding_ stays set until the next shot clears it, which keeps checkGrab idle while the claw
  // rests.
  clawBusy_ = canThrow_ = clawOut_ = false;
}

// ---- the pause panel ----

void GameLayer::onPauseClicked() {
  // Once the level is over the next screen is on its way; a paused director would hold it still.
  if (leaving_) return;
  mirelo::Director::getInstance()->pause();
  // Effects are paused with the director; onCloseClicked resumes both.
  Sonderhal::SimpleAudioEngine::getInstance()->pauseAllEffects();
  if (!showPauseView()) {
    // Without a panel there would be no way back into the level.
    mirelo::Director::getInstance()->resume();
    Sonderhal::SimpleAudioEngine::getInstance()->resumeAllEffects();
  }
}

bool GameLayer::showPauseView() {
  mirelo::Scene* scene = getScene();
  if (!scene) return false;
  // A second press finds the panel on the scene and returns true without building another.
  if (scene->getChildByTag(tags::kPausePanel)) return true;

  const Size V = visibleSize();
  const float scale = artScale(V);
  const PauseLayout at = pauseLayout(V);
  // A black layer at alpha 100 dims the level behind the panel.
  mirelo::LayerColor* panel = mirelo::LayerColor::create(mirelo::ColorRGBA(0, 0, 0, 100));
  mirelo::ui::Button* close = makeButton("close-button.png", "close-button-selected.png", at.close, scale,
                                         [this] { onCloseClicked(); });
  // Only the panel and the close button are required; the other parts are added when they can be
  // made.
  if (!panel || !close) {
    mirelo::logMessage("The pause panel could not be built");
    return false;
  }
  panel->setTag(tags::kPausePanel);
  if (auto* board = makeImage("pause-board.png", {0.5f, 0.5f}, at.board, scale)) panel->addChild(board);
  if (mirelo::ui::Button* sound = makeSoundButton(at.sound, scale, [this] { onPauseSoundClicked(); })) {
    panel->addChild(sound);
    soundButton_ = sound;
  }
  if (auto* quit = makeButton("quit-button.png", "quit-button-selected.png", at.quit, scale,
                              [this] { onQuitClicked(); }))
    panel->addChild(quit);
  // The greyed button shows whenever the usable one above it is hidden.
  if (auto* greyed = makeButton("next-level-button-disabled.png", "", at.nextLevel, scale, nullptr)) {
    greyed->setEnabled(false);
    panel->addChild(greyed);
  }
  // It is added after the greyed button at the same spot, so it is drawn over it. It shows only
  // when money has reached the goal, e.g. 700 against a goal of 650.
  if (auto* next = makeButton("next-level-button.png", "next-level-button-selected.png", at.nextLevel, scale,
                              [this] { onNextLevelClicked(); })) {
    next->setVisible(Singleton::getInstance().money >= goal_);
    panel->addChild(next);
  }
  panel->addChild(close);
  // Makes tickTimer skip and shootClaw refuse until onCloseClicked clears it.
  paused_ = true;
  scene->addChild(panel);
  return true;
}

void GameLayer::onPauseSoundClicked() {
  if (leaving_) return;
  toggleSound(soundButton_);
}

void GameLayer::onQuitClicked() {
  if (leaving_) return;
  // The director is resumed before leaving, since a paused director would hold the next screen
  // still. Quitting counts as a game over.
  mirelo::Director::getInstance()->resume();
  Singleton& state = Singleton::getInstance();
  NativeBridge::submitScore(state.money);
  state.resetRun();
  leave(true);
}

void GameLayer::onNextLevelClicked() {
  Singleton& state = Singleton::getInstance();
  // Repeats the rule that decides whether the next-level button is visible.
  if (leaving_ || state.money < goal_) return;
  mirelo::Director::getInstance()->resume();
  state.level += 1;
  // Unlike finishLevel, which calls clearBoosts, only luckyStrength is reset here, and no score is
  // submitted.
  state.luckyStrength = 0;
  leave(false);
}

void GameLayer::onCloseClicked() {
  if (leaving_) return;
  mirelo::Director::getInstance()->resume();
  if (mirelo::Scene* scene = getScene()) scene->removeChildByTag(tags::kPausePanel, true);
  // The sound switch went with the panel.
  soundButton_ = nullptr;
  paused_ = false;
  Sonderhal::SimpleAudioEngine::getInstance()->resumeAllEffects();
}

// Returns the engine's id for the effect; stopEffect treats 0 as nothing playing.
unsigned GameLayer::playEffect(const char* file, bool loop) {
  return Sonderhal::SimpleAudioEngine::getInstance()->playEffect(file, loop, 1.0f, 0.0f, 1.0f);
}

// Clearing the id means that a second stop, such as leave after onItemReeledIn, sends nothing to
// the engine.
void GameLayer::stopEffect(unsigned& soundId) {
  if (soundId != 0) Sonderhal::SimpleAudioEngine::getInstance()->stopEffect(soundId);
  soundId = 0;
}

}  // namespace pelvarin
