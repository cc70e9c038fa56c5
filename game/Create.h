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
    delete node;
    return nullptr;
  }
  node->autorelease();
  return node;
}

}  // namespace pelvarin
