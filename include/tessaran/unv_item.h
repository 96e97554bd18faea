// UnvItem (32-bit line): one object of a universe as RJProxy::GetUnvDesc
// hands it out: id, kind, parent, visible children, data type, aggregation,
// name, description and the display formats (number or date, converted for
// the host).
#ifndef TESSARAN_UNV_ITEM_H
#define TESSARAN_UNV_ITEM_H

#ifdef TESSARAN_LINE32

#include <vector>

#include "rjlib/rj_types.h"
#include "talvoc/zq_utf8string.h"
#include "tessaran/export.h"

// Stores one universe object. The constructor sets every field except the child list, which starts
// empty and grows only through addChildId. Parent id, parent type and description have no setters,
// so only the constructor can set them.
class TESSARAN_API UnvItem {
 public:
  // The default object has id 0, parent id 0, both kinds RJ_CLASS, data type RJ_NONE, aggregation
  // RJ_AGG_NONE, empty texts and no children.
  UnvItem() = default;
  UnvItem(unsigned id, RJ_ItemType itemType, unsigned parentId, RJ_ItemType parentType, RJ_ObjectType objectType,
          RJ_AggregationObjectType aggType, const zq_utf8string& name, const zq_utf8string& description,
          const zq_utf8string& format, const zq_utf8string& dateFormat)
      : id(id),
        itemType(itemType),
        parentId(parentId),
        parentType(parentType),
        objectType(objectType),
        aggType(aggType),
        name(name),
        description(description),
        format(format),
        dateFormat(dateFormat) {}

  void setId(unsigned v) { id = v; }
  void setItemType(RJ_ItemType v) { itemType = v; }
  void setObjectType(RJ_ObjectType v) { objectType = v; }
  void setAggType(RJ_AggregationObjectType v) { aggType = v; }
  void setName(const zq_utf8string& v) { name = v; }
  void setFormat(const zq_utf8string& v) { format = v; }
  void setDateFormat(const zq_utf8string& v) { dateFormat = v; }

  unsigned getId() const { return id; }
  RJ_ItemType getItemType() const { return itemType; }
  unsigned getParentId() const { return parentId; }
  RJ_ItemType getParentType() const { return parentType; }
  // The reference lives as long as the object, but a later addChildId may reallocate the vector,
  // so iterators and element references taken from it become invalid.
  const std::vector<unsigned>& getChildIds() const { return childIds; }
  RJ_ObjectType getObjectType() const { return objectType; }
  RJ_AggregationObjectType getAggType() const { return aggType; }
  const zq_utf8string& getName() const { return name; }
  const zq_utf8string& getDescription() const { return description; }
  const zq_utf8string& getFormat() const { return format; }
  const zq_utf8string& getDateFormat() const { return dateFormat; }
  // Appends in call order without checking for duplicates, so the same id added twice appears
  // twice.
  void addChildId(unsigned child) { childIds.push_back(child); }

  // 0 "CLASS", 1 "COND", 2 "DIM", 3 "DETAIL", 4 "MEAS", else "UNKNOWN".
  static void getItemTypeAsString(RJ_ItemType type, zq_utf8string& out);
  // 1 "NUM", 2 "DATE", 3 and 4 "STRING", else "NONE".
  static void getDataTypeAsString(RJ_ObjectType type, zq_utf8string& out);

 private:
  // The id 0 of a default object is the same as the default parentId, so a default item does not
  // tell "no parent" apart from a parent with id 0.
  unsigned id = 0;
  RJ_ItemType itemType = RJ_CLASS;
  unsigned parentId = 0;
  RJ_ItemType parentType = RJ_CLASS;
  std::vector<unsigned> childIds;
  RJ_ObjectType objectType = RJ_NONE;
  RJ_AggregationObjectType aggType = RJ_AGG_NONE;
  zq_utf8string name;
  zq_utf8string description;
  zq_utf8string format;
  zq_utf8string dateFormat;
};

#endif  // TESSARAN_LINE32

#endif  // TESSARAN_UNV_ITEM_H
