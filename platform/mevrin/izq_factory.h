// Creating components by text class identifier.
//
// izq_CoCreateInstance(clsid, &object): runs the factory registered for the
// class identifier. 0 or more with a new object carrying one reference for
// the caller; a negative code with a null object on failure
// (IZQ_E_CLASS_NOT_REGISTERED for an unknown identifier, IZQ_E_POINTER for
// null arguments, else the factory's own code). What the factory throws goes
// through to the caller. Thread-safe; a factory may itself create components.
//
// Factories are registered by IzqFactoryRegistration objects (tests and the
// component stand-ins): while one lives, its factory answers for its class
// identifier; registrations of one identifier stack, the newest answering.
#ifndef MEVRIN_IZQ_FACTORY_H
#define MEVRIN_IZQ_FACTORY_H

#include <cstdint>
#include <functional>
#include <string>

#include "mevrin/izq_unknown.h"

int32_t izq_CoCreateInstance(const char* clsid, IZqUnknown** object);

// Fills `object` (null on entry) and returns a result code like izq_CoCreateInstance.
using IzqFactory = std::function<int32_t(IZqUnknown** object)>;

class IzqFactoryRegistration {
 public:
  IzqFactoryRegistration(std::string clsid, IzqFactory factory);
  ~IzqFactoryRegistration();
  IzqFactoryRegistration(const IzqFactoryRegistration&) = delete;
  IzqFactoryRegistration& operator=(const IzqFactoryRegistration&) = delete;

 private:
  std::string clsid_;
  uint64_t token_;
};

// How many times a factory was run for the class identifier (whatever it
// answered) since the process started.
uint64_t izq_CreationCount(const std::string& clsid);

#endif  // MEVRIN_IZQ_FACTORY_H
