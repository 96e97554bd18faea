// Receiving the reply to one request on a connection: the whole message,
// fragments (GIOP 1.2) joined, into the request's buffer.
//
// Outcomes: a reply (in the buffer, data start 8-aligned, whole message from
// its GIOP header on), CloseConnection (the server did not process the
// request), or an end of file before any byte of a reply. Everything else is thrown, and the connection must then be closed:
//   no whole reply before the deadline    CORBA_TIMEOUT, COMPLETED_MAYBE
//   (also while bytes or fragments keep arriving)
//   EOF or a socket error once bytes of
//   the reply came, or another socket error CORBA_COMM_FAILURE, COMPLETED_MAYBE
//   MessageError, a message that is not GIOP, another GIOP version, an
//   unexpected message type, a fragment of another request
//                                         CORBA_COMM_FAILURE, COMPLETED_MAYBE
//   a message over the configured maximum CORBA_IMP_LIMIT, COMPLETED_MAYBE
//   a non-final fragment whose length is no multiple of 8 (its successor's
//   data would be misaligned)             CORBA_MARSHAL, COMPLETED_MAYBE
#ifndef NORVEX_GIOP_OB_GIOP_RECEIVE_H
#define NORVEX_GIOP_OB_GIOP_RECEIVE_H

#include "norvex/base/corba_types.h"
#include "norvex/cdr/ob_buffer.h"
#include "norvex/iiop/ob_connection.h"
#include "norvex/object/ob_channel.h"

enum class OBIncoming { reply, closeConnection, closedBeforeReply };

// On `reply`, `swap` tells whether the reply's byte order differs from the
// host's, and `reusable` whether the connection may carry another request
// (false when bytes of a further message were read along with the reply).
OBIncoming OBReceiveReply(OBConnection& connection, CORBA_Octet minor, CORBA_ULong requestId,
                          const OBDeadline& deadline, CORBA_ULong maxMessageSize, OBBuffer& buffer,
                          bool& swap, bool& reusable, OBOctetAnswer* answer = nullptr);

#endif  // NORVEX_GIOP_OB_GIOP_RECEIVE_H
