// What every dashboard source shares: the object kind and query pieces, page
// names and their cache keys, text conversions and the property readers of
// page objects.
#ifndef TESSARAN_DASHBOARDS_DASHBOARD_SUPPORT_H
#define TESSARAN_DASHBOARDS_DASHBOARD_SUPPORT_H

#include <cstdint>

#include "com/com.h"
#include "lqtools/log.h"
#include "sdk/com/store_interfaces.h"
#include "talvoc/zq_utf8string.h"

namespace dashboards {

constexpr int kLog = 16;
constexpr char kPageKind[] = "LumoraEnterprise.LQDashboardPage";
// Every dashboard query's object-kind and type filter.
constexpr char kPageFilter[] = "SI_PROGID = 'LumoraEnterprise.LQDashboardPage' AND SI_TYPE = 1";
constexpr int32_t kNoRightAnswer = 2;  // what a right answer is preset to
constexpr LONG kRightMode = 31;
constexpr int32_t kEditRight = 6;
constexpr int32_t kViewRight = 3;
constexpr int32_t kOwnerViewRight = 3 | 0x20000000;
constexpr LONG kBagFlag = 134217728;  // a nested property bag

// The cache key of a page name: the name without its last four characters
// (the ".xml"). False for names of four characters or fewer.
bool PageKey(const zq_utf8string& pageName, zq_utf8string& key);
// True when the base library's GUID class accepts the text.
bool IsGuidText(const zq_utf8string& text);

// Wide text as UTF-8 and back.
zq_utf8string Utf8(const OLECHAR* text);
CComBSTR Wide(const zq_utf8string& text);

// The text with every single quote doubled, between single quotes.
zq_utf8string Quoted(const zq_utf8string& text);

// "#" and the number.
zq_utf8string RightsId(int32_t id);

// The outcome of reading one property of a bag.
enum class Read { Present, Absent, Failed };
// value := the property `name` of the bag. Absent when the bag has no such
// property; Failed when the bag or the value cannot be read.
Read ReadProperty(ISProperties* bag, const OLECHAR* name, CComVariant& value);
// The same, converted to text / 32-bit integer / bool by the COM conversion.
Read ReadText(ISProperties* bag, const OLECHAR* name, zq_utf8string& text);
Read ReadInt(ISProperties* bag, const OLECHAR* name, int32_t& number);
Read ReadBool(ISProperties* bag, const OLECHAR* name, bool& flag);

// Sets the property (adds it when missing).
HRESULT SetProperty(ISProperties* bag, const OLECHAR* name, const CComVariant& value);
// Removes the property when it is there.
HRESULT RemoveProperty(ISProperties* bag, const OLECHAR* name);

// The object's SI_ID.
HRESULT ObjectId(ISInfoObject* object, int32_t& id);
// The object's CUID as UTF-8.
HRESULT ObjectCuid(ISInfoObject* object, zq_utf8string& cuid);

}  // namespace dashboards

#endif  // TESSARAN_DASHBOARDS_DASHBOARD_SUPPORT_H
