// Prints a cube as a text table: one line of column names, one line a row.
#ifndef TESSARAN_DEMO_CUBE_TABLE_H
#define TESSARAN_DEMO_CUBE_TABLE_H

#include <cstddef>
#include <cstdio>
#include <string>

#include "tessaran/cube.h"

namespace demo {

// The characters a UTF-8 text shows (its code points), not its bytes: what a
// column of a text table is padded by.
std::size_t DisplayWidth(const std::string& utf8);

// `utf8` padded with blanks to `width` display characters, on the right (or
// on the left when `alignRight`).
std::string Padded(const std::string& utf8, std::size_t width, bool alignRight = false);

// At most `maxRows` rows are printed; the rest are counted.
void PrintCube(const sCube& cube, std::size_t maxRows, std::FILE* out = stdout);

}  // namespace demo

#endif  // TESSARAN_DEMO_CUBE_TABLE_H
