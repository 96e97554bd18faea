#include "tessaran/vsk_basis.h"

#include <iterator>

namespace {

// The element names of report-server answers the parsers react to, sorted by
// name in byte order but for CONTENT: a lookup compares a name with the
// entries of its first byte in this order, and the cells of a report's rows
// are CONTENT elements, the most frequent element of a large answer.
const XMLBasis::TagEntry kVSKTags[] = {
    {"ALIAS", VSKBasis::kAlias},
    {"BAG", VSKBasis::kBag},
    {"CONTENT", VSKBasis::kContent},
    {"COLUMN", VSKBasis::kColumn},
    {"COLUMNS", VSKBasis::kColumns},
    {"GRAPH", VSKBasis::kGraph},
    {"HSTRIPE", VSKBasis::kHStripe},
    {"HTABLE", VSKBasis::kHTable},
    {"MEASURE", VSKBasis::kMeasure},
    {"ROW", VSKBasis::kRow},
    {"SECTION", VSKBasis::kSection},
    {"TABLEROW", VSKBasis::kTableRow},
    {"VARIABLE", VSKBasis::kVariable},
    {"VSTRIPE", VSKBasis::kVStripe},
    {"VTABLE", VSKBasis::kVTable},
    {"XTABLE", VSKBasis::kXTable},
    {"ZQDIMENSION", VSKBasis::kZQDimension},
};
static_assert(std::size(kVSKTags) == VSKBasis::kTagCount, "one entry per tag id");

}  // namespace

VSKBasis::VSKBasis() { setTagTable(kVSKTags, std::size(kVSKTags)); }

VSKBasis::~VSKBasis() = default;
