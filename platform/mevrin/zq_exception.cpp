/*
 * Formats what() once at construction, so it can stay noexcept; for example, code -1 prints as
 * "ZQException 0xFFFFFFFF".
 */
#include "mevrin/zq_exception.h"

#include <cstdio>
#include <utility>

ZQException::ZQException(int32_t code, std::string text) : code_(code), text_(std::move(text)) {
  char head[32];
  std::snprintf(head, sizeof head, "ZQException 0x%08X", static_cast<unsigned>(static_cast<uint32_t>(code)));
  what_ = head;
  if (!text_.empty()) what_ += ": " + text_;
}
