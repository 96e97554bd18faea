// Prints a cube as a text table: one line of column names, one line a row.
#ifndef TESSARAN_DEMO_CUBE_TABLE_H
#define TESSARAN_DEMO_CUBE_TABLE_H

#include <cstddef>
#include <cstdio>

#include "tessaran/cube.h"

namespace demo {

// At most `maxRows` rows are printed; the rest are counted.
void PrintCube(const sCube& cube, std::size_t maxRows, std::FILE* out = stdout);

}  // namespace demo

#endif  // TESSARAN_DEMO_CUBE_TABLE_H
