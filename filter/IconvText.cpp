#include "IconvText.h"

#include <iconv.h>

IconvResult IconvWhole(const char* to, const char* from, const std::string& in, std::string& out) {
  out.clear();
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return IconvResult::kCannotOpen;
  // Room for the longest result: 4 bytes per input byte (a single-byte set into UTF-8 needs 3).
  std::string buf(in.size() * 4 + 16, '\0');
  char* inPtr = const_cast<char*>(in.data());
  size_t inLeft = in.size();
  char* outPtr = buf.data();
  size_t outLeft = buf.size();
  // Any irreversible conversion counts as a substitution and fails too.
  bool ok = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == 0;
  // Stateful sets (SHIFT_JISX0213) may still hold a character back; its bytes count as well.
  if (ok) ok = iconv(cd, nullptr, nullptr, &outPtr, &outLeft) != static_cast<size_t>(-1);
  iconv_close(cd);
  if (!ok) return IconvResult::kInvalid;
  out.assign(buf.data(), buf.size() - outLeft);
  return IconvResult::kConverted;
}
