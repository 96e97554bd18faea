/*
 * Keeps every key in one process-wide map of maps behind a single mutex. Key paths and value names
 * are folded to lower case on both write and read, so lookups ignore ASCII case while stored
 * values keep theirs.
 */
#include "mevrin/zq_registry.h"

#include <cctype>
#include <map>
#include <mutex>

namespace {

std::string Folded(const std::string& text) {
  std::string out(text);
  // In the C locale std::tolower changes only A to Z. The unsigned char cast keeps bytes above 127
  // from reaching it as negative values.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

struct Store {
  std::mutex mutex;
  std::map<std::string, std::map<std::string, std::string>> keys;  // folded key -> folded name -> value
};

Store& TheStore() {
  static Store store;
  return store;
}

}  // namespace

bool ZqRegistryReader::keyExists() const {
  Store& store = TheStore();
  std::lock_guard<std::mutex> lock(store.mutex);
  return store.keys.count(Folded(keyPath_)) != 0;
}

bool ZqRegistryReader::readString(const std::string& valueName, std::string& value) const {
  Store& store = TheStore();
  std::lock_guard<std::mutex> lock(store.mutex);
  const auto key = store.keys.find(Folded(keyPath_));
  if (key == store.keys.end()) return false;
  const auto found = key->second.find(Folded(valueName));
  if (found == key->second.end()) return false;
  value = found->second;
  return true;
}

namespace ZqRegistry {

void setValue(const std::string& keyPath, const std::string& valueName, const std::string& value) {
  Store& store = TheStore();
  std::lock_guard<std::mutex> lock(store.mutex);
  // operator[] creates a missing key, so setting any value under a path also makes keyExists()
  // true for it.
  store.keys[Folded(keyPath)][Folded(valueName)] = value;
}

void removeKey(const std::string& keyPath) {
  Store& store = TheStore();
  std::lock_guard<std::mutex> lock(store.mutex);
  // Erasing a key that is absent is a no-op.
  store.keys.erase(Folded(keyPath));
}

}  // namespace ZqRegistry
