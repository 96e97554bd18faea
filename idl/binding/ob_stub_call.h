// OBStubCall: one attempt of a generated stub, the steps every stub of the
// IDL modules shares.
//
//   OBStubCall call(this, "addVariable");   // no invocation channel: CORBA_NO_IMPLEMENT
//   call.marshal(in1, in2, in3, ...);        // size, buffer, arguments
//   if (call.invokeTwoWay() == OBStubCall::kForwarded)
//     return addVariable(in1, in2, in3, ..., answer);  // again, through the virtual
//   return call.readResultAndOut(answer);
//
// A stub whose reply is the unsigned long result and a text answer (an octet
// sequence) calls invokeTwoWayForTextAnswer() instead of invokeTwoWay(): the
// channel may then receive a large answer straight into the sequence's own
// storage, which readResultAndOut hands over, instead of into the message
// buffer and a copy.
//
// Arguments are written with the OBMarshal family in declaration order: a
// boolean as one octet, an enum as its unsigned long value (unchecked).
//
// A location-forward reply retargets the reference (CORBA_Object::_OB_forward)
// and frees this attempt's buffer before the stub repeats the call, so a chain
// of forwards holds one buffer at a time; the channel ends a chain that goes
// on too long with CORBA_TRANSIENT.
//
// A user-exception reply raises CORBA_UNKNOWN (empty reason, minor 0,
// COMPLETED_NO) without reading the body, unless the stub names declared
// exceptions: then the reply's repository id is compared with each declared
// one (length first, then the bytes) and a match is read and raised as its
// own class.
//
// Results and out parameters are read into storage of the stub's own and
// handed to the caller only once the whole reply has been read: a reply that
// fails to decode leaves the caller's out pointer as it was and leaks nothing.
// The buffer goes with the OBStubCall, on every path.
#ifndef TESSARAN_IDL_BINDING_OB_STUB_CALL_H
#define TESSARAN_IDL_BINDING_OB_STUB_CALL_H

#include <memory>
#include <type_traits>

#include "norvex/norvex.h"

class OBStubCall {
 public:
  enum Outcome { kReply, kForwarded };

  OBStubCall(CORBA_Object* target, const char* operation);
  OBStubCall(const OBStubCall&) = delete;
  OBStubCall& operator=(const OBStubCall&) = delete;

  // Counts the arguments after the request header, allocates the request
  // buffer and writes them.
  template <class... Args>
  void marshal(const Args&... args) {
    CORBA_ULong size = headerSize_;
    (countArgument(args, size), ...);
    buffer_ = OBBuffer(size);
    OBWritePos pos(buffer_, headerSize_);
    (writeArgument(args, pos), ...);
  }

  // Sends the request and waits for the reply (see the top of this file).
  template <class... Declared>
  Outcome invokeTwoWay() {
    if (invoke() == kForwarded) return kForwarded;
    if (userException_) {
      (raiseIfCarried<Declared>(), ...);
      raiseUnknown();
    }
    return kReply;
  }

  // As invokeTwoWay(), for a reply read with readResultAndOut into an octet
  // sequence.
  template <class... Declared>
  Outcome invokeTwoWayForTextAnswer() {
    octetAnswer_.leadingULongs = 1;
    return invokeTwoWay<Declared...>();
  }

  // Sends the request; there is no reply.
  void invokeOneway();

  // Reading the reply body, in order.
  template <class T>
  T read() {
    T value{};
    OBUnmarshal(value, in_, swap_);
    return value;
  }
  // A record or sequence in new storage.
  template <class T>
  std::unique_ptr<T> readNew() {
    std::unique_ptr<T> value(new T());
    OBUnmarshal(*value, in_, swap_);
    return value;
  }
  // A new string, for CORBA_string_free.
  char* readString();
  // A plain reference (count 1), or null.
  CORBA_Object* readObject();
  // A reference of interface class T as a typed reply reads it: a local object
  // of the class with one more count, else a new client object of the class
  // (no remote type check); null for nil.
  template <class T>
  T* readReference() {
    OBObjVar<T> holder;
    OBUnmarshal(holder, in_, swap_);
    return holder._retn();
  }

  // The unsigned long result, then the one out parameter; the out pointer is
  // written only after both are read.
  template <class Out>
  CORBA_ULong readResultAndOut(Out*& out) {
    const CORBA_ULong result = read<CORBA_ULong>();
    std::unique_ptr<Out> value;
    if constexpr (std::is_same<Out, OBFixSeq<CORBA_Octet> >::value) {
      value = readOctets();
    } else {
      value = readNew<Out>();
    }
    out = value.release();
    return result;
  }

 private:
  template <class A>
  static void countArgument(const A& argument, CORBA_ULong& size) {
    if constexpr (std::is_enum<A>::value) {
      OBMarshalCount(static_cast<CORBA_ULong>(argument), size);
    } else {
      OBMarshalCount(argument, size);
    }
  }
  template <class A>
  static void writeArgument(const A& argument, OBWritePos& pos) {
    if constexpr (std::is_enum<A>::value) {
      OBMarshal(static_cast<CORBA_ULong>(argument), pos);
    } else {
      OBMarshal(argument, pos);
    }
  }

  Outcome invoke();
  // The next octet sequence, adopting the storage the channel received it in
  // when it did so.
  std::unique_ptr<OBFixSeq<CORBA_Octet> > readOctets();
  [[noreturn]] static void raiseUnknown();
  // Whether the reply body starts with exactly the repository id `id`.
  bool replyCarries(const char* id) const;

  template <class E>
  void raiseIfCarried() {
    if (!replyCarries(E::_OB_id())) return;
    E exception;
    OBUnmarshal(exception, in_, swap_);  // the id again, then the members
    exception._raise();
  }

  CORBA_Object* target_;
  const char* operation_;
  std::shared_ptr<OBChannel> channel_;
  CORBA_ULong headerSize_;
  OBBuffer buffer_;
  OBReadPos in_;
  bool swap_ = false;
  bool userException_ = false;
  OBOctetAnswer octetAnswer_;
};

#endif  // TESSARAN_IDL_BINDING_OB_STUB_CALL_H
