// Answers of a report server for one small document, "Sales": its dictionary
// (City and Year dimensions, Revenue measure, a Margin variable qualified as a
// measure), one data provider, the one-table report "P&L" (City, Revenue) and
// the cross-table report "Cross".
#ifndef TESSARAN_TESTS_REPORT_ANSWER_FIXTURES_H
#define TESSARAN_TESTS_REPORT_ANSWER_FIXTURES_H

#include <string>

namespace answer_fixtures {

inline const std::string kWarehouse =
    R"(<WAREHOUSE NAME="dict">)"
    R"(<ZQDIMENSION KEY="DO1" CAPTION="City"/><ZQDIMENSION KEY="DO2" CAPTION="Year"/>)"
    R"(<MEASURE KEY="DO3" CAPTION="Revenue"/><VARIABLE KEY="DV1" CAPTION="Margin" QUALIF="0"/>)"
    R"(</WAREHOUSE>)";

// The report "P&L" as it stands in the document block.
inline const std::string kPLReport =
    R"(<REPORT NAME="P&amp;L" RID="2"><PAGE_BODY NAME="body" SID="1" BID="1">)"
    R"(<VTABLE NAME="default" SID="1" BID="5">)"
    R"(<DATA_BLOCK><ALIAS AID="1">oDO1</ALIAS><ALIAS AID="2">oDO3</ALIAS></DATA_BLOCK>)"
    R"(<ZONE VTYPE="header"><WOB NBROWS="1" NBCOLS="2"><CELL BID="7"><CONTENT TYPE="formula">)"
    R"(f301$f291$f456$a1$f457</CONTENT></CELL><CELL BID="8"><CONTENT TYPE="formula">f301$f291$f456$a2$f457)"
    R"(</CONTENT></CELL></WOB></ZONE>)"
    R"(<ZONE VTYPE="body"><WOB NBROWS="1" NBCOLS="2"><CELL BID="9"><CONTENT TYPE="formula">f301$a1</CONTENT>)"
    R"(</CELL><CELL BID="10"><CONTENT TYPE="formula" FORMATNUMBER="T[0]">f301$a2</CONTENT></CELL></WOB></ZONE>)"
    R"(</VTABLE></PAGE_BODY><PAGE_FOOTER NAME="footer" SID="1" BID="6"><CELL BID="11">)"
    R"(<CONTENT TYPE="pagemacro">page</CONTENT></CELL></PAGE_FOOTER></REPORT>)";

inline const std::string kDocumentBlock =
    R"(<DOCUMENT NAME="Sales">)" + kPLReport +
    R"(<REPORT NAME="Cross" RID="3"><PAGE_BODY NAME="body" SID="1" BID="1"><XTABLE NAME="x" BID="5"></XTABLE>)"
    R"(</PAGE_BODY></REPORT></DOCUMENT>)";

// The whole answer to opening the document (dictionary, report and query).
inline const std::string kOpeningAnswer =
    R"(<OPENDOCUMENT><DOCTOKEN VALUE="T-7"/><DOCUMENTID OVDID="42"/>)"
    R"(<DATAPROVIDERS><DATAPROVIDER DPID="DP0" NAME="Query 1"><QUERY><QUERYRESULT><QUERYOBJECT KEY="DO1" />)"
    R"(<QUERYOBJECT KEY="DO2" /><QUERYOBJECT KEY="DO3" /></QUERYRESULT><QUERYSCOPE></QUERYSCOPE></QUERY>)"
    R"(</DATAPROVIDER></DATAPROVIDERS><DOCUMENTDICT>)" +
    kWarehouse + R"(</DOCUMENTDICT>)" + kDocumentBlock + R"(</OPENDOCUMENT>)";

}  // namespace answer_fixtures

#endif  // TESSARAN_TESTS_REPORT_ANSWER_FIXTURES_H
