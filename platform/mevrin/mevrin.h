// mevrin: the platform's base exception library, as the library uses it.
//
// ZQException (zq_exception.h)
//   The base exception: a 32-bit result code (code()) and an optional text;
//   what() gives "ZQException 0x........[: text]". Thrown by value, caught by
//   reference; derives std::exception.
//
// IZqUnknown, ZqObject<I>, result codes (izq_unknown.h)
//   Root interface of components: AddRef/Release counting (the last Release
//   destroys) and QueryInterface(text id, void**) giving the interface with
//   one added reference or a negative code and null. ZqObject<I> implements
//   the counting and one interface id for stand-in components.
//
// izq_ptr<T> (izq_ptr.h)
//   Holder of one counted reference. izq_ptr<T>::query(object, iid) throws
//   ZQException: IZQ_E_NULL_OBJECT (0x8004102E) for a null object, else the
//   failing query's own code.
//
// izq_CoCreateInstance, IzqFactoryRegistration, izq_CreationCount (izq_factory.h)
//   Creation by text class identifier from a process-wide table of factories;
//   an unknown identifier gives IZQ_E_CLASS_NOT_REGISTERED and a null object.
//   Registrations live as long as their objects and stack per identifier;
//   the count of factory runs per identifier lets tests see "created once".
//
// ZqRegistryReader, ZqRegistry::setValue/removeKey (zq_registry.h)
//   Text values by key path and name, case-insensitive, kept in memory.
//
// Both product lines build all of it; the 64-bit line uses ZQException only.
#ifndef MEVRIN_MEVRIN_H
#define MEVRIN_MEVRIN_H

#include "mevrin/izq_factory.h"
#include "mevrin/izq_ptr.h"
#include "mevrin/izq_unknown.h"
#include "mevrin/zq_exception.h"
#include "mevrin/zq_registry.h"

#endif  // MEVRIN_MEVRIN_H
