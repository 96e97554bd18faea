// sDictObject: one object of a report document's dictionary (a dimension or
// a measure), as the answer parsers collect it and the report reads use it.
#ifndef TESSARAN_DICT_OBJECT_H
#define TESSARAN_DICT_OBJECT_H

#include "tessaran/export.h"
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "talvoc/zq_utf8string.h"

struct TESSARAN_API sDictObject {
  static constexpr int32_t kDimension = 0;
  static constexpr int32_t kMeasure = 1;

  sDictObject() = default;
  sDictObject(zq_utf8string objectCaption, zq_utf8string objectKey, int32_t objectKind)
      : caption(std::move(objectCaption)), key(std::move(objectKey)), kind(objectKind) {}

  zq_utf8string caption;  // CAPTION of the dictionary element
  zq_utf8string key;      // KEY of the dictionary element, as the answer wrote it
  int32_t kind = kDimension;
  int32_t index = 0;  // the object's cube column; set by the view read
};

// Dictionary objects in dictionary order, owned by the list.
using sDictObjectList = std::vector<std::unique_ptr<sDictObject>>;

#endif  // TESSARAN_DICT_OBJECT_H
