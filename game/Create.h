#pragma once

#include <new>

namespace pelvarin {

// The creation convention of every node of the game: allocate, initialise, autorelease; null when the
// allocation or the initialiser fails.
template <class T, class Init>
T* createNode(Init init) {
  T* node = new (std::nothrow) T();
  if (!node) return nullptr;
  if (!init(node)) {
    // What the half-made node and its children started (a swinging claw's actions, timers) holds them
    // alive: it stops before the node goes, or they would outlive it.
    node->cleanup();
    delete node;
    return nullptr;
  }
  node->autorelease();
  return node;
}

}  // namespace pelvarin
