// Exceptions of component creation (32-bit line): a component that cannot be
// created by its class identifier, or that does not answer an interface.
// print() writes the text that names what was missing.
#ifndef TESSARAN_ZOREZIR_H
#define TESSARAN_ZOREZIR_H

#ifdef TESSARAN_LINE32

#include <ostream>
#include <stdexcept>
#include <string>

#include "tessaran/export.h"

namespace ZORezir {

class TESSARAN_API Exception : public std::runtime_error {
 public:
  Exception();
  ~Exception() override;
  const char* what() const noexcept override;
  virtual void print(std::ostream& out) const;  // what()
};

namespace Izq {

class TESSARAN_API NotFound : public Exception {
 public:
  NotFound() = default;
  ~NotFound() override;
};

class TESSARAN_API ClsIdNotFound : public NotFound {
 public:
  explicit ClsIdNotFound(std::string clsid) : clsid_(std::move(clsid)) {}
  ~ClsIdNotFound() override;
  const std::string& clsid() const noexcept { return clsid_; }
  void print(std::ostream& out) const override;  // "cannot find izq clsid '<id>'"

 private:
  std::string clsid_;
};

class TESSARAN_API InterfaceNotFound : public NotFound {
 public:
  explicit InterfaceNotFound(std::string iid) : iid_(std::move(iid)) {}
  ~InterfaceNotFound() override;
  const std::string& iid() const noexcept { return iid_; }
  void print(std::ostream& out) const override;  // "cannot find izq interface '<id>'"

 private:
  std::string iid_;
};

}  // namespace Izq
}  // namespace ZORezir

#endif  // TESSARAN_LINE32

#endif  // TESSARAN_ZOREZIR_H
