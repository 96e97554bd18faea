#include "norvex/iiop/ob_tcp_acked.h"

#include <linux/tcp.h>
#include <netinet/in.h>
#include <stddef.h>
#include <sys/socket.h>

bool OBTcpBytesAcked(int fd, uint64_t& acked) {
  tcp_info info{};
  socklen_t length = sizeof(info);
  if (getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) return false;
  // An older kernel fills a shorter record: without the field there is no answer.
  if (length < offsetof(tcp_info, tcpi_bytes_acked) + sizeof(info.tcpi_bytes_acked)) return false;
  acked = info.tcpi_bytes_acked;
  return true;
}
