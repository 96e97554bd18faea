/*
 * Implements the two text codecs. Base64 uses the standard alphabet and decodes one four-character
 * group per call. LetVis writes each byte as two letters: 'A' to 'P' for the high nibble and 'a'
 * to 'p' for the low one. Its decoder carries the pending high nibble in a caller-held state byte.
 * Any character outside the expected set throws InvalidEncodedData.
 */
#include "zqdeploy/codecs.h"

namespace Deploy {
namespace Codec {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Maps an alphabet character to 0 to 63. Anything else throws, '=' included, so padding is
// accepted only where decode_block checks for it.
int Sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  throw InvalidEncodedData();
}

}  // namespace

// Reads in[0] to in[3]. If in[2] is '=' while in[3] is not, Sextet('=') throws.
std::size_t Base64::decode_block(const char* in, unsigned char* out) {
  if (in == nullptr || out == nullptr) throw InvalidEncodedData();
  // Padding may only end the group: "xx==" or "xxx=".
  int pad = 0;
  if (in[3] == '=') pad = in[2] == '=' ? 2 : 1;
  const int a = Sextet(in[0]);
  const int b = Sextet(in[1]);
  const int c = pad == 2 ? 0 : Sextet(in[2]);
  const int d = pad >= 1 ? 0 : Sextet(in[3]);
  // Example: "TWE=" gives pad 1 and sextets 19, 22 and 4, so v is 5071104. Then out[0] is 77
  // ('M'), out[1] is 97 ('a'), and the call returns 2.
  const unsigned v = (static_cast<unsigned>(a) << 18) | (static_cast<unsigned>(b) << 12) |
                     (static_cast<unsigned>(c) << 6) | static_cast<unsigned>(d);
  out[0] = static_cast<unsigned char>(v >> 16);
  if (pad == 2) return 1;
  out[1] = static_cast<unsigned char>(v >> 8);
  if (pad == 1) return 2;
  out[2] = static_cast<unsigned char>(v);
  return 3;
}

std::string Base64::encode(const std::string& bytes) {
  std::string out;
  // Four characters for each started group of three bytes; for example, 4 bytes reserve 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                       (static_cast<unsigned char>(bytes[i + 1]) << 8) | static_cast<unsigned char>(bytes[i + 2]);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  const std::size_t rest = bytes.size() - i;
  // Example: the single byte 77 gives sextets 19 and 16, so the output is "TQ==".
  if (rest == 1) {
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += "==";
  } else if (rest == 2) {
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

// On a throw, `state` and `out` are left unchanged.
bool LetVis::decode_char(char c, unsigned char& state, unsigned char& out) {
  // state: 0 = no half pending, 0x10 | high half = waiting for the low half.
  if ((state & 0x10) == 0) {
    if (c < 'A' || c > 'P') throw InvalidEncodedData();
    state = static_cast<unsigned char>(0x10 | (c - 'A'));
    return false;
  }
  if (c < 'a' || c > 'p') throw InvalidEncodedData();
  // Example: 'D' sets state to 0x13, then 'm' gives (3 << 4) | 12, which is 0x3C.
  out = static_cast<unsigned char>(((state & 0x0F) << 4) | (c - 'a'));
  state = 0;
  return true;
}

// Two characters per byte; for example, 0x3C becomes "Dm".
std::string LetVis::encode(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    out += static_cast<char>('A' + (b >> 4));
    out += static_cast<char>('a' + (b & 0x0F));
  }
  return out;
}

}  // namespace Codec
}  // namespace Deploy
