#include "tessaran/vsk_basis.h"

#include <iterator>

namespace {

// The element names of report-server answers the parsers react to, sorted by
// name in byte order.
const XMLBasis::TagEntry kVSKTags[] = {
    {"ALIAS", VSKBasis::kAlias},
    {"BAG", VSKBasis::kBag},
    {"COLUMN", VSKBasis::kColumn},
    {"COLUMNS", VSKBasis::kColumns},
    {"CONTENT", VSKBasis::kContent},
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
