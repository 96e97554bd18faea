/*
 * Defines the library's base exception with a fixed message and two lookup-failure exceptions
 * whose print writes the missing class id or interface id in quotes instead of what().
 */
#include "tessaran/zorezir.h"

namespace ZORezir {

Exception::Exception() : std::runtime_error("ZORezir::Exception") {}
Exception::~Exception() = default;
const char* Exception::what() const noexcept { return std::runtime_error::what(); }
void Exception::print(std::ostream& out) const { out << what(); }

namespace Izq {

NotFound::~NotFound() = default;
ClsIdNotFound::~ClsIdNotFound() = default;
InterfaceNotFound::~InterfaceNotFound() = default;

void ClsIdNotFound::print(std::ostream& out) const { out << "cannot find izq clsid '" << clsid_ << "'"; }
void InterfaceNotFound::print(std::ostream& out) const { out << "cannot find izq interface '" << iid_ << "'"; }

}  // namespace Izq
}  // namespace ZORezir
