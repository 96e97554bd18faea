// The document kinds: their object-kind identifiers in both directions and
// the extension rules of the listing and the inbox lookup.
#include "session/document_kinds.h"

#include <cstddef>
#include <iterator>
#include <string>

#include "lqtools/text.h"
#include "session/text_conversion.h"
#include "tessaran/nxsession.h"

namespace document_kinds {

namespace {

using From = ExtensionFrom;

struct KindRow {
  DocumentType kind;
  const char* progId;
  // Whether the kind is named to the repository when the library stores a
  // document; the other kinds are only ever recognised when read.
  bool writable;
  ExtensionRule listing;
  ExtensionRule inbox;
};

constexpr ExtensionRule kPlugin{From::Plugin, ""};

// Row i describes kind i + 1.
constexpr KindRow kKinds[] = {
    {DocTypeReport, "LumoraEnterprise.Report", true, {From::Fixed, "rpt"}, {From::Fixed, "rpt"}},
    {DocTypeOrvik, "LumoraEnterprise.Orvik", true, {From::Fixed, "ovd"}, {From::Fixed, "ovd"}},
    {DocTypeAnalytic, "LumoraEnterprise.Analytic", true, {From::FormatProperty, "lqd"}, {From::Fixed, "lqd"}},
    {DocTypeAnalysis, "LumoraEnterprise.Analysis", true, kPlugin, kPlugin},
    {DocTypeExcel, "LumoraEnterprise.Excel", false, kPlugin, kPlugin},
    {DocTypeHyperlink, "LumoraEnterprise.Hyperlink", false, {From::Fixed, "url"}, {From::Fixed, ""}},
    {DocTypePdf, "LumoraEnterprise.Pdf", false, kPlugin, kPlugin},
    {DocTypePowerpoint, "LumoraEnterprise.Powerpoint", false, kPlugin, kPlugin},
    {DocTypeRtf, "LumoraEnterprise.Rtf", false, kPlugin, kPlugin},
    {DocTypeTxt, "LumoraEnterprise.Txt", false, kPlugin, kPlugin},
    {DocTypeWord, "LumoraEnterprise.Word", false, kPlugin, kPlugin},
    {DocTypeFullClient, "LumoraEnterprise.FullClient", true, {From::Fixed, "rep"}, {From::Fixed, "rep"}},
    {DocTypeAnalysisProcess, "LumoraEnterprise.Velmorand.AnalysisProcess", true, {From::Fixed, "vmi"}, kPlugin},
    {DocTypeAgnostic, "LumoraEnterprise.Agnostic", true, {From::TitleAfterDot, ""}, kPlugin},
    {DocTypeFlash, "LumoraEnterprise.Flash", true, {From::Fixed, "swf"}, kPlugin},
    {DocTypeMDAnalysis, "LumoraEnterprise.MDAnalysis", true, {From::Fixed, "amw"}, kPlugin},
#ifndef TESSARAN_LINE32
    {DocTypeBrivantEnterprise, "LumoraEnterprise.BV.BrivantEnterprise", true, {From::Fixed, "swf2"}, kPlugin},
#endif
};

// The row of a kind of this line, or null.
const KindRow* RowOf(DocumentType kind) {
  const auto index = static_cast<std::ptrdiff_t>(kind) - 1;
  if (index < 0 || index >= static_cast<std::ptrdiff_t>(std::size(kKinds))) return nullptr;
  return &kKinds[index];
}

// The kinds a listing asks for; the 64-bit line also knows its BV kind.
#ifdef TESSARAN_LINE32
#define TESSARAN_LINE_KINDS ""
#else
#define TESSARAN_LINE_KINDS "SI_PROGID = 'LumoraEnterprise.BV.BrivantEnterprise' OR "
#endif
constexpr char kKindFilter[] =
    "( SI_PROGID = 'LumoraEnterprise.FullClient' OR SI_PROGID = 'LumoraEnterprise.Report' OR SI_PROGID = "
    "'LumoraEnterprise.Orvik' OR SI_PROGID = 'LumoraEnterprise.Analytic' OR SI_PROGID = "
    "'LumoraEnterprise.Analysis' OR SI_PROGID = 'LumoraEnterprise.Excel' OR SI_PROGID = "
    "'LumoraEnterprise.Hyperlink' OR SI_PROGID = 'LumoraEnterprise.Pdf' OR SI_PROGID = "
    "'LumoraEnterprise.Powerpoint' OR SI_PROGID = 'LumoraEnterprise.Rtf' OR SI_PROGID = "
    "'LumoraEnterprise.Txt' OR SI_PROGID = 'LumoraEnterprise.Word' OR SI_PROGID = 'LumoraEnterprise.Agnostic' "
    "OR SI_PROGID = 'LumoraEnterprise.Flash' OR " TESSARAN_LINE_KINDS
    "(SI_PROGID = 'LumoraEnterprise.Velmorand.AnalysisProcess' AND SI_ISDEFINITION = 0) OR SI_PROGID = "
    "'LumoraEnterprise.MDAnalysis' )";
#undef TESSARAN_LINE_KINDS

}  // namespace

const char* ProgIdOfKind(DocumentType kind) {
  const KindRow* row = RowOf(kind);
  return row != nullptr ? row->progId : nullptr;
}

ExtensionRule ListingExtension(DocumentType kind) {
  const KindRow* row = RowOf(kind);
  return row != nullptr ? row->listing : ExtensionRule{From::NotDescribed, ""};
}

ExtensionRule InboxExtension(DocumentType kind) {
  const KindRow* row = RowOf(kind);
  return row != nullptr ? row->inbox : kPlugin;
}

zq_utf8string TitleExtension(const zq_utf8string& title) {
  const std::size_t dot = title.find('.');
  return dot == zq_utf8string::npos ? zq_utf8string() : title.substr(dot + 1);
}

zq_utf8string PluginExtension(const zq_utf8string& pattern) {
  const std::size_t dot = pattern.find('.');
  return dot == zq_utf8string::npos ? pattern : pattern.substr(dot + 1);
}

const char* KindFilter() { return kKindFilter; }

}  // namespace document_kinds

namespace {

unsigned char FoldAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c; }

// Whether a wide text of `length` units, all ASCII, and an ASCII name are
// equal with ASCII letters folded, as px_stricmp finds the text's UTF-8 form
// and the name. The names share their first part, so the ends are compared
// first.
bool SameKindName(const OLECHAR* wide, std::size_t length, const char* name) {
  if (std::char_traits<char>::length(name) != length) return false;
  for (std::size_t i = length; i-- > 0;) {
    const auto x = static_cast<unsigned char>(wide[i]);
    const auto y = static_cast<unsigned char>(name[i]);
    if (x != y && FoldAscii(x) != FoldAscii(y)) return false;
  }
  return true;
}

}  // namespace

// Every listed document asks it, so no text is made: a unit beyond ASCII
// becomes bytes beyond ASCII in UTF-8, which no kind's name holds.
DocumentType NXSession::_getDocTypeByProgID(OLECHAR* progId) {
  if (progId == nullptr) return DocTypeUnknown;
  std::size_t length = 0;
  for (; progId[length] != 0; ++length) {
    if (progId[length] >= 0x80) return DocTypeUnknown;
  }
  for (const document_kinds::KindRow& row : document_kinds::kKinds) {
    if (SameKindName(progId, length, row.progId)) return row.kind;
  }
  return DocTypeUnknown;
}

bool NXSession::_getProgIDFromDocType(DocumentType type, CComBSTR& progId) {
  const document_kinds::KindRow* row = document_kinds::RowOf(type);
  if (row == nullptr || !row->writable) return false;
  // Throws CAtlException(E_OUTOFMEMORY), leaving no text, when the copy
  // cannot be made.
  progId = row->progId;
  return true;
}
