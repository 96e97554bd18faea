// The platform's configuration registry: named text values under key paths
// such as "Software\\Vendor\\Product". The stand-in keeps it in memory for
// the process; tests and other stand-ins fill it with ZqRegistry::setValue.
// Key paths and value names compare without regard to ASCII case, as the
// registry does. Thread-safe.
#ifndef MEVRIN_ZQ_REGISTRY_H
#define MEVRIN_ZQ_REGISTRY_H

#include <string>

class ZqRegistryReader {
 public:
  explicit ZqRegistryReader(std::string keyPath) : keyPath_(std::move(keyPath)) {}

  bool keyExists() const;
  // False, with `value` untouched, when the key or the value is absent.
  bool readString(const std::string& valueName, std::string& value) const;

 private:
  std::string keyPath_;
};

namespace ZqRegistry {
void setValue(const std::string& keyPath, const std::string& valueName, const std::string& value);
void removeKey(const std::string& keyPath);  // with all its values
}  // namespace ZqRegistry

#endif  // MEVRIN_ZQ_REGISTRY_H
