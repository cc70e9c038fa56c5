#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace mirelo {

// Three background worker threads, one per kind of task. A task runs on its kind's worker; its completion
// callback, if any, waits until the main thread calls runCompletedCallbacks.
class BackgroundTaskPool {
 public:
  enum class TaskKind : int { Io = 0, Network = 1, Other = 2 };
  static constexpr std::size_t kWorkerCount = 3;

  using Task = std::function<void()>;
  using Callback = std::function<void()>;

  // The pool, with its workers started, created on first use.
  static BackgroundTaskPool* getInstance();
  // Stops the workers from the last to the first: each drops its pending tasks and callbacks, and its thread
  // is joined once the task it is running (if any) returns. Nothing when there is no pool.
  static void destroyInstance();

  void addTask(TaskKind kind, Task task, Callback callback = {});
  // Runs, on the calling thread, the callbacks of the tasks finished so far.
  void runCompletedCallbacks();

  std::size_t pendingTaskCount(TaskKind kind) const;

 private:
  struct Worker {
    std::thread thread;
    std::deque<std::pair<Task, Callback>> tasks;
    std::deque<Callback> callbacks;
    mutable std::mutex mutex;
    std::condition_variable condition;
    bool stop = false;

    void run();
    void stopAndJoin();
  };

  BackgroundTaskPool();
  ~BackgroundTaskPool();
  BackgroundTaskPool(const BackgroundTaskPool&) = delete;
  BackgroundTaskPool& operator=(const BackgroundTaskPool&) = delete;

  std::array<Worker, kWorkerCount> workers_;
};

}  // namespace mirelo
