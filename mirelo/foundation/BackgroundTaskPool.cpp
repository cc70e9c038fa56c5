/*
 * Runs tasks on three worker threads, each with its own queue, mutex and condition variable,
 * chosen by task kind. A worker takes tasks from the front of its queue, runs each outside its
 * lock, then queues the task's callback for runCompletedCallbacks. Tasks of one kind therefore run
 * one at a time, in the order they were added.
 */
#include "mirelo/foundation/BackgroundTaskPool.h"

#include <utility>

namespace mirelo {

namespace {
BackgroundTaskPool* gPool = nullptr;
}  // namespace

BackgroundTaskPool* BackgroundTaskPool::getInstance() {
  if (!gPool) gPool = new BackgroundTaskPool();
  return gPool;
}

void BackgroundTaskPool::destroyInstance() {
  BackgroundTaskPool* pool = gPool;
  gPool = nullptr;
  delete pool;
}

BackgroundTaskPool::BackgroundTaskPool() {
  // Capturing the worker by reference holds because workers_ is a fixed array that never moves
  // while the pool lives.
  for (Worker& worker : workers_) worker.thread = std::thread([&worker] { worker.run(); });
}

BackgroundTaskPool::~BackgroundTaskPool() {
  for (std::size_t i = workers_.size(); i-- > 0;) workers_[i].stopAndJoin();
}

void BackgroundTaskPool::Worker::run() {
  for (;;) {
    std::pair<Task, Callback> job;
    {
      std::unique_lock<std::mutex> lock(mutex);
      // The predicate guards against spurious wake-ups. A set stop flag ends the loop even if
      // tasks are still queued.
      condition.wait(lock, [this] { return stop || !tasks.empty(); });
      if (stop) return;
      job = std::move(tasks.front());
      tasks.pop_front();
    }
    // The task runs unlocked, so addTask and pendingTaskCount are not blocked while it runs. A
    // running task no longer counts as pending, since it was already popped.
    if (job.first) job.first();
    std::lock_guard<std::mutex> lock(mutex);
    // A pool that is stopping drops the callbacks it has not run yet, this one included.
    if (!stop && job.second) callbacks.push_back(std::move(job.second));
  }
}

void BackgroundTaskPool::Worker::stopAndJoin() {
  // Drop the pending work outside the lock: destroying a task may run arbitrary code.
  std::deque<std::pair<Task, Callback>> droppedTasks;
  std::deque<Callback> droppedCallbacks;
  {
    std::lock_guard<std::mutex> lock(mutex);
    stop = true;
    droppedTasks.swap(tasks);
    droppedCallbacks.swap(callbacks);
  }
  condition.notify_all();
  if (thread.joinable()) thread.join();
}

void BackgroundTaskPool::addTask(TaskKind kind, Task task, Callback callback) {
  // The modulo maps each kind to its own worker: Io to 0, Network to 1, Other to 2. A stopped
  // worker drops both the task and its callback without notice.
  Worker& worker = workers_[static_cast<std::size_t>(kind) % kWorkerCount];
  {
    std::lock_guard<std::mutex> lock(worker.mutex);
    if (worker.stop) return;
    worker.tasks.emplace_back(std::move(task), std::move(callback));
  }
  worker.condition.notify_one();
}

void BackgroundTaskPool::runCompletedCallbacks() {
  for (Worker& worker : workers_) {
    std::deque<Callback> ready;
    {
      std::lock_guard<std::mutex> lock(worker.mutex);
      // Swapping the queue out lets the callbacks run unlocked, so a callback may call addTask.
      // Callbacks that finish meanwhile wait for the next call.
      ready.swap(worker.callbacks);
    }
    for (Callback& callback : ready) callback();
  }
}

std::size_t BackgroundTaskPool::pendingTaskCount(TaskKind kind) const {
  const Worker& worker = workers_[static_cast<std::size_t>(kind) % kWorkerCount];
  std::lock_guard<std::mutex> lock(worker.mutex);
  return worker.tasks.size();
}

}  // namespace mirelo
