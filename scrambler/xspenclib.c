#include "xspenclib.h"

#include <stddef.h>

#include "xspkey_value.h" /* generated from the build setting XSP_KEY */

const char xspkey[5] = XSP_KEY_INITIALIZER;

const char B64CHR[65] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

#define NA 0xFF
const unsigned char B64TBL[128] = {
    NA, NA, NA, NA, NA, NA, NA, NA, NA, NA, NA, NA, NA, NA, NA, NA, /* 0x00 */
    NA, NA, NA, NA, NA, NA, NA, NA, NA, NA, NA, NA, NA, NA, NA, NA, /* 0x10 */
    NA, NA, NA, NA, NA, NA, NA, NA, NA, NA, NA, 62, NA, NA, NA, 63, /* 0x20  + / */
    52, 53, 54, 55, 56, 57, 58, 59, 60, 61, NA, NA, NA, NA, NA, NA, /* 0x30  0-9 */
    NA, 0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, /* 0x40  A-O */
    15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, NA, NA, NA, NA, NA, /* 0x50  P-Z */
    NA, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, /* 0x60  a-o */
    41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, NA, NA, NA, NA, NA, /* 0x70  p-z */
};
#undef NA

/* Key byte k: byte k of the key read as a little-endian word, which is character k of its text. */
static unsigned char key_byte(int k) { return (unsigned char)xspkey[k]; }

int XspEncrypt(const unsigned char *in, int inLen, unsigned char *out, int *outLen, int outCap) {
  if (in == NULL || out == NULL || outLen == NULL) return XSP_ERR_NULL_POINTER;
  if (inLen <= 0 || outCap <= 0) return XSP_ERR_BAD_LENGTH;

  *outLen = 0;
  for (int pos = 0; pos < inLen; pos += 4) {
    int group = inLen - pos < 4 ? inLen - pos : 4;
    if (group > outCap - *outLen) return XSP_ERR_NO_SPACE; /* *outLen keeps the groups written */
    for (int k = 0; k < group; ++k) out[pos + k] = (unsigned char)(in[pos + k] ^ key_byte(k));
    *outLen += group;
  }
  return XSP_SUCCESS;
}

int XspBinToB64(const unsigned char *in, int inLen, char *out, int *outLen, int outCap) {
  if (in == NULL || outLen == NULL || (out == NULL && outCap != 0)) return XSP_ERR_NULL_POINTER;
  if (inLen <= 0 || outCap < 0) return XSP_ERR_BAD_LENGTH;

  long long needed = 4LL * ((inLen + 2LL) / 3);
  if (needed > 0x7FFFFFFF) return XSP_ERR_BAD_LENGTH; /* the length could not be reported */
  if (outCap == 0 || outCap < needed) {
    *outLen = (int)needed;
    return XSP_ERR_NO_SPACE;
  }

  int n = 0;
  int pos = 0;
  for (; inLen - pos >= 3; pos += 3) {
    unsigned long v = ((unsigned long)in[pos] << 16) | ((unsigned long)in[pos + 1] << 8) | in[pos + 2];
    out[n++] = B64CHR[(v >> 18) & 0x3F];
    out[n++] = B64CHR[(v >> 12) & 0x3F];
    out[n++] = B64CHR[(v >> 6) & 0x3F];
    out[n++] = B64CHR[v & 0x3F];
  }
  if (inLen - pos == 1) {
    unsigned long v = (unsigned long)in[pos] << 16;
    out[n++] = B64CHR[(v >> 18) & 0x3F];
    out[n++] = B64CHR[(v >> 12) & 0x3F];
    out[n++] = '=';
    out[n++] = '=';
  } else if (inLen - pos == 2) {
    unsigned long v = ((unsigned long)in[pos] << 16) | ((unsigned long)in[pos + 1] << 8);
    out[n++] = B64CHR[(v >> 18) & 0x3F];
    out[n++] = B64CHR[(v >> 12) & 0x3F];
    out[n++] = B64CHR[(v >> 6) & 0x3F];
    out[n++] = '=';
  }
  *outLen = n;
  return XSP_SUCCESS;
}

static int is_space(char c) {
  /* The C locale's white space, without depending on the process locale. */
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

/* Index of the next character that is not white space, at or after pos. */
static int skip_space(const char *in, int inLen, int pos) {
  while (pos < inLen && is_space(in[pos])) ++pos;
  return pos;
}

/* Alphabet value of a character, or -1 for anything outside the alphabet (bytes >= 0x80 too). */
static int b64_value(char c) {
  unsigned char u = (unsigned char)c;
  if (u >= 0x80 || B64TBL[u] == 0xFF) return -1;
  return B64TBL[u];
}

int XspB64ToBin(const char *in, int inLen, unsigned char *out, int *outLen, int outCap) {
  if (in == NULL || outLen == NULL || (out == NULL && outCap != 0)) return XSP_ERR_NULL_POINTER;
  if (inLen < 1 || outCap < 0 || inLen % 4 != 0) return XSP_ERR_BAD_LENGTH;

  int pads = 0;
  while (pads < 2 && in[inLen - 1 - pads] == '=') ++pads;
  int needed = 3 * (inLen / 4) - pads;
  if (outCap == 0 || outCap < needed) {
    *outLen = needed;
    return XSP_ERR_NO_SPACE;
  }

  int n = 0;
  int pos = skip_space(in, inLen, 0);
  while (pos < inLen) {
    /* One group: up to four characters, white space skipped after each. */
    int chars[4];
    int count = 0;
    while (count < 4 && pos < inLen) {
      chars[count++] = (unsigned char)in[pos];
      pos = skip_space(in, inLen, pos + 1);
    }

    int v[4] = {0, 0, 0, 0};
    int bytes = 3;
    for (int i = 0; i < count; ++i) {
      if (chars[i] == '=' && i >= 2) {
        /* Padding: "x=" in third place leaves one byte, in fourth place two. */
        if (i == 2) {
          bytes = 1;
          break;
        }
        bytes = 2;
        break;
      }
      v[i] = b64_value((char)chars[i]);
      if (v[i] < 0) {
        *outLen = 0;
        return XSP_ERR_BAD_LENGTH;
      }
    }
    if (count < 3) break;                   /* the text ended in the second or third place */
    if (count == 3 && bytes > 1) bytes = 1; /* the text ended in the fourth place */

    if (bytes > outCap - n) { /* not with a size checked above; a guard against overrun all the same */
      *outLen = n;
      return XSP_ERR_NO_SPACE;
    }
    unsigned long word = ((unsigned long)v[0] << 18) | ((unsigned long)v[1] << 12) |
                         ((unsigned long)v[2] << 6) | (unsigned long)v[3];
    out[n++] = (unsigned char)(word >> 16);
    if (bytes > 1) out[n++] = (unsigned char)(word >> 8);
    if (bytes > 2) out[n++] = (unsigned char)word;
    if (bytes < 3) break; /* a padded or cut group ends the text */
  }
  *outLen = n;
  return XSP_SUCCESS;
}

int XspScrambleToB64(const unsigned char *in, int inLen, char *out, int outCap) {
  if (in == NULL || out == NULL) return XSP_ERR_NULL_POINTER;
  if (inLen <= 0 || inLen > XSP_MAX_SCRAMBLE_BYTES || outCap <= 0) return XSP_ERR_BAD_LENGTH;
  unsigned char scrambled[XSP_MAX_SCRAMBLE_BYTES];
  int scrambledLen = 0;
  int rc = XspEncrypt(in, inLen, scrambled, &scrambledLen, (int)sizeof scrambled);
  int textLen = 0;
  if (rc == XSP_SUCCESS) rc = XspBinToB64(scrambled, scrambledLen, out, &textLen, outCap - 1);
  /* The scrambled bytes are as good as the password: leave none behind. */
  for (int i = 0; i < scrambledLen; ++i) ((volatile unsigned char *)scrambled)[i] = 0;
  if (rc != XSP_SUCCESS) {
    out[0] = '\0';
    return rc;
  }
  out[textLen] = '\0';
  return XSP_SUCCESS;
}
