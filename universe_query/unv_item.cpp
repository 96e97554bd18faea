/*
 * Maps report item kinds and data types to short text labels, written into the caller's string;
 * any value not listed gives "UNKNOWN" or "NONE".
 */
#include "tessaran/unv_item.h"

void UnvItem::getItemTypeAsString(RJ_ItemType type, zq_utf8string& out) {
  switch (type) {
    case RJ_CLASS: out = "CLASS"; break;
    case RJ_CONDITION: out = "COND"; break;
    case RJ_DIMENSION: out = "DIM"; break;
    case RJ_DETAIL: out = "DETAIL"; break;
    case RJ_MEASURE: out = "MEAS"; break;
    default: out = "UNKNOWN"; break;
  }
}

void UnvItem::getDataTypeAsString(RJ_ObjectType type, zq_utf8string& out) {
  switch (type) {
    case RJ_NUMERIC: out = "NUM"; break;
    case RJ_DATE: out = "DATE"; break;
    // Character and long-text objects share one label, so "STRING" cannot be mapped back to a
    // single type.
    case RJ_CHARACTER:
    case RJ_LONGTEXT: out = "STRING"; break;
    default: out = "NONE"; break;
  }
}
