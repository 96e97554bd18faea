// Universe: one universe of the repository as the universe listing hands it
// to the host, and the text that identifies it to the report server.
#ifndef TESSARAN_UNIVERSE_H
#define TESSARAN_UNIVERSE_H

#include "tessaran/export.h"
#include <cstdint>
#include <ctime>

#include "talvoc/zq_utf8string.h"

struct TESSARAN_API Universe {
  Universe() = default;
  explicit Universe(const zq_utf8string& cuid) : cuid(cuid) {}
  // The time is widened with its sign; description stays empty.
  Universe(const zq_utf8string& cuid, const zq_utf8string& name, const zq_utf8string& longName, int32_t folderId,
           const zq_utf8string& folderName, int32_t updateTime)
      : cuid(cuid),
        name(name),
        longName(longName),
        folderId(folderId),
        folderName(folderName),
        updateTime(static_cast<time_t>(updateTime)) {}

  // "UnivCUID=<cuid>" and, when the name is not empty, ";UnivName=<name>";
  // nothing is escaped.
  zq_utf8string getUniverseIE() const;

  zq_utf8string cuid;
  zq_utf8string name;
  zq_utf8string longName;  // the listing stores the name here again
  int32_t folderId = 0;
  zq_utf8string folderName;  // empty when the folder was not found
  time_t updateTime = 0;     // local time, carried through 32 bits by the listing
  zq_utf8string description;
};

#endif  // TESSARAN_UNIVERSE_H
