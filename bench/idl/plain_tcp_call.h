// PlainTcpCall: the floor under the small call. It sends the very bytes the
// project's client sends for ping (the same GIOP 1.2 request, written by the
// same header and argument code) to the same report peer over one plain TCP
// connection, and reads the reply message whole, with nothing else: no ORB,
// no deadline, no pool. What a client adds on top of this is its own cost.
#ifndef TESSARAN_BENCH_IDL_PLAIN_TCP_CALL_H
#define TESSARAN_BENCH_IDL_PLAIN_TCP_CALL_H

#include <string>
#include <vector>

class PlainTcpCall {
 public:
  // Connects to the IIOP endpoint of `ior` (a "IOR:..." text) and prepares
  // the request ping("a", "", "b"). Throws std::runtime_error when it cannot.
  explicit PlainTcpCall(const std::string& ior);
  ~PlainTcpCall();
  PlainTcpCall(const PlainTcpCall&) = delete;
  PlainTcpCall& operator=(const PlainTcpCall&) = delete;

  // One round trip: sends the request, reads the whole reply. False when the
  // connection fails or the reply is not a GIOP message.
  bool roundTrip();

 private:
  int fd_ = -1;
  std::vector<unsigned char> request_;
  std::vector<unsigned char> reply_;
};

#endif  // TESSARAN_BENCH_IDL_PLAIN_TCP_CALL_H
