// VSKBasis: the common base of the report-server answer parsers. It knows the
// element names the parsers react to (the tag table); each parser implements
// the three handlers itself.
#ifndef TESSARAN_VSK_BASIS_H
#define TESSARAN_VSK_BASIS_H

#include "tessaran/export.h"
#include <cstdint>

#include "lqxmlparser/xml_basis.h"
#include "talvoc/zq_utf8string.h"

class TESSARAN_API VSKBasis : public XMLBasis {
 public:
  // The ids getTagType gives for the element names of report-server answers;
  // any other name gives XMLBasis::kUnknownTag.
  enum Tag : int32_t {
    kZQDimension = 1,
    kMeasure = 2,
    kVariable = 3,
    kAlias = 4,
    kColumn = 5,
    kColumns = 6,
    kRow = 7,
    kTableRow = 8,
    kContent = 9,
    kVTable = 10,
    kHTable = 11,
    kXTable = 12,
    kSection = 13,
    kGraph = 14,
    kBag = 15,
    kHStripe = 16,
    kVStripe = 17,
  };
  static constexpr int32_t kTagCount = 17;

  VSKBasis();
  ~VSKBasis() override;
};

#endif  // TESSARAN_VSK_BASIS_H
