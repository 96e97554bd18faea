/*
 * Checks that ZQException keeps its numeric code when caught as std::exception, and that what()
 * shows the code in hex, followed by the text when there is one.
 */
#include <gtest/gtest.h>

#include <string>

#include "mevrin/mevrin.h"

namespace {

TEST(ZQExceptionTest, CarriesItsCodeThroughStdException) {
  try {
    throw ZQException(0x8004102E);
  } catch (const std::exception& e) {
    const auto* zq = dynamic_cast<const ZQException*>(&e);
    ASSERT_NE(zq, nullptr);
    EXPECT_EQ(zq->code(), IZQ_E_NULL_OBJECT);
    EXPECT_LT(zq->code(), 0);
    EXPECT_STREQ(e.what(), "ZQException 0x8004102E");
  }
}

TEST(ZQExceptionTest, WhatAddsTheTextWhenThereIsOne) {
  // -5 is shown as its 32-bit two's complement, 0xFFFFFFFB, followed by ": " and the text.
  const ZQException e(-5, "job refused");
  EXPECT_EQ(e.code(), -5);
  EXPECT_EQ(e.text(), "job refused");
  EXPECT_STREQ(e.what(), "ZQException 0xFFFFFFFB: job refused");
}

}  // namespace
