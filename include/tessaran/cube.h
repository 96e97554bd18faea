// sCube: the small in-memory table a report read hands to the host.
//
// The host owns the cube and passes it by reference to a read; the answer
// parsers (report_parsers.h) and the reads fill it. A cube that was never
// filled holds two null pointers; reset() gives it two empty vectors.
//
// The record layout is part of the host contract (field order and types), so
// the fields stay as they are; storage is kept tight within it: rows get
// exactly their cell count reserved, and short texts live inside the cell.
#ifndef TESSARAN_CUBE_H
#define TESSARAN_CUBE_H

#include "tessaran/export.h"
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "lqtools/date.h"
#include "talvoc/zq_utf8string.h"

// One header entry: a dimension column is {caption, false, 6}, a measure
// column {caption, true, 0}. `reserved` is never given a value (0).
struct TESSARAN_API sCubeColumn {
  static constexpr int32_t kDimensionType = 6;
  static constexpr int32_t kMeasureType = 0;

  sCubeColumn() = default;
  sCubeColumn(zq_utf8string columnName, bool measure, int32_t columnType)
      : name(std::move(columnName)), isMeasure(measure), type(columnType) {}

  zq_utf8string name;
  bool isMeasure = false;
  int32_t type = kDimensionType;
  int32_t reserved = 0;
};

// One cell: a text cell (kind 0) or a number cell (kind 1). A default cell
// holds no value (`empty` true, kind 0, number 0). `date` is never set by the
// library.
struct TESSARAN_API sCubeCell {
  static constexpr int32_t kText = 0;
  static constexpr int32_t kNumber = 1;

  sCubeCell() = default;
  explicit sCubeCell(zq_utf8string value) : kind(kText), text(std::move(value)), empty(false) {}
  explicit sCubeCell(double value) : kind(kNumber), number(value), empty(false) {}

  int32_t kind = kText;
  zq_utf8string text;
  double number = 0.0;
  CDateEx date;
  bool empty = true;
};

using sCubeRow = std::vector<sCubeCell>;

struct TESSARAN_API sCube {
  sCube() = default;
  ~sCube() = default;  // the same as clear()
  // The cube's vectors belong to it alone: a cube moves, it is never copied.
  sCube(const sCube&) = delete;
  sCube& operator=(const sCube&) = delete;
  sCube(sCube&&) noexcept = default;
  sCube& operator=(sCube&&) noexcept = default;

  // Frees the header and every row with its cells; both pointers become null.
  void clear() noexcept;
  // clear(), then a new empty header and a new empty row vector.
  void reset();

  std::unique_ptr<std::vector<sCubeColumn>> header;  // dimension columns first, then measures
  std::unique_ptr<std::vector<sCubeRow>> rows;       // cells in column order
};

#endif  // TESSARAN_CUBE_H
