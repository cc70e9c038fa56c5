// The scheduler's cost per frame with 1,000 targets: per-frame updates spread over the three
// priority lists, and targets that each run one timer firing every frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "mirelo/foundation/Scheduler.h"

namespace {

using mirelo::Ref;
using mirelo::Scheduler;

class Target : public Ref {
 public:
  void update(float dt) { sum_ += dt; }
  void tick(float elapsed) { sum_ += elapsed; }
  float sum_ = 0;
};

constexpr int kTargets = 1000;
constexpr float kFrame = 1.0f / 60;

void BM_PerFrameUpdates(benchmark::State& state) {
  auto* scheduler = new Scheduler();
  std::vector<std::unique_ptr<Target>> targets;
  for (int i = 0; i < kTargets; ++i) {
    targets.push_back(std::make_unique<Target>());
    scheduler->scheduleUpdate(targets.back().get(), (i % 3) - 1, false);
  }
  for (auto _ : state) scheduler->update(kFrame);
  state.SetItemsProcessed(state.iterations() * kTargets);
  scheduler->release();
}
BENCHMARK(BM_PerFrameUpdates);

void BM_TimersEveryFrame(benchmark::State& state) {
  auto* scheduler = new Scheduler();
  std::vector<std::unique_ptr<Target>> targets;
  for (int i = 0; i < kTargets; ++i) {
    targets.push_back(std::make_unique<Target>());
    scheduler->schedule(static_cast<mirelo::ScheduleSelector>(&Target::tick), targets.back().get(), 0,
                        mirelo::kRepeatForever, 0, false);
  }
  for (auto _ : state) scheduler->update(kFrame);
  state.SetItemsProcessed(state.iterations() * kTargets);
  scheduler->release();
}
BENCHMARK(BM_TimersEveryFrame);

// A one-second timer on every target, as the game's countdowns run: most frames fire nothing.
void BM_SlowTimers(benchmark::State& state) {
  auto* scheduler = new Scheduler();
  std::vector<std::unique_ptr<Target>> targets;
  for (int i = 0; i < kTargets; ++i) {
    targets.push_back(std::make_unique<Target>());
    scheduler->schedule(static_cast<mirelo::ScheduleSelector>(&Target::tick), targets.back().get(), 1,
                        mirelo::kRepeatForever, 0, false);
  }
  for (auto _ : state) scheduler->update(kFrame);
  state.SetItemsProcessed(state.iterations() * kTargets);
  scheduler->release();
}
BENCHMARK(BM_SlowTimers);

}  // namespace

BENCHMARK_MAIN();
