// A database value as a driver reads it (null, integer, real or text), and
// its conversion into a field of a fetch type.
#ifndef CSEX_CELL_H
#define CSEX_CELL_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "csex/brenquil.h"

namespace csex {

struct Cell {
  enum class Kind { Null, Integer, Real, Text };
  Kind kind = Kind::Null;
  int64_t integer = 0;
  double real = 0;
  std::string text;

  static Cell Null() { return Cell{}; }
  static Cell Int(int64_t v) { Cell c; c.kind = Kind::Integer; c.integer = v; return c; }
  static Cell Real(double v) { Cell c; c.kind = Kind::Real; c.real = v; return c; }
  static Cell Text(std::string v) { Cell c; c.kind = Kind::Text; c.text = std::move(v); return c; }
};

// Fills `field` with the value converted to `type`; a text longer than
// `size` is cut to it (0: no limit). A value that does not convert becomes
// the field's conversion error, raised when it is read.
void ConvertInto(ConnectionServer::Field& field, ConnectionServer::CType type, std::size_t size, Cell::Kind kind,
                 int64_t integer, double real, const char* text, std::size_t length);

}  // namespace csex

#endif  // CSEX_CELL_H
