/*
 * Empties a cube's header and rows, or gives it fresh empty ones.
 */
#include "tessaran/cube.h"

void sCube::clear() noexcept {
  header.reset();
  rows.reset();
}

void sCube::reset() {
  clear();
  header = std::make_unique<std::vector<sCubeColumn>>();
  rows = std::make_unique<std::vector<sCubeRow>>();
}
