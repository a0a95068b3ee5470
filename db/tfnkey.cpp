// Numeric index keys: 8-byte IEEE 754 doubles, converted to and from text,
// 32-bit integers and dates by way of their printed form.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "db/tfile.h"

namespace {

// Room for any double printed with "%lf" or 16 decimals (about 330 characters).
constexpr int kNumText = 400;

double keyValue(const char* key) {
  double d;
  std::memcpy(&d, key, sizeof d);
  return d;
}

// A double taken to a 32-bit integer, held to its range (NaN gives 0).
int32_t clampLong(double d) {
  if (!(d == d)) return 0;
  if (d >= 2147483647.0) return INT32_MAX;
  if (d <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(d);
}

}  // namespace

void TFNUM2KEY(const char* text, char* key) {
  const double d = text ? std::strtod(text, nullptr) : 0.0;
  std::memcpy(key, &d, sizeof d);
}

void TFDBL2KEY(double value, char* key) {
  char text[kNumText];
  std::snprintf(text, sizeof text, "%lf", value);
  TFNUM2KEY(text, key);
}

void TFLNG2KEY(int32_t value, char* key) {
  char text[16];
  std::snprintf(text, sizeof text, "%ld", static_cast<long>(value));
  TFNUM2KEY(text, key);
}

void TFDATE2KEY(const char* mdy, char* key) {
  const double d = TFCHR2DATE(mdy);
  std::memcpy(key, &d, sizeof d);
}

char* TFKEY2NUM(const char* key, char* text, int width, int decimals) {
  std::sprintf(text, "%*.*lf", width, decimals, keyValue(key));
  return text;
}

double TFKEY2DBL(const char* key) {
  char text[kNumText];
  std::snprintf(text, sizeof text, "%*.*lf", 16, 16, keyValue(key));
  return std::strtod(text, nullptr);
}

int32_t TFKEY2LNG(const char* key) {
  char text[kNumText];
  std::snprintf(text, sizeof text, "%*.*lf", 10, 0, keyValue(key));
  return clampLong(std::strtod(text, nullptr));
}

char* TFKEY2DATE(const char* key, char* mdy) {
  std::strcpy(mdy, TFDATE2CHR(clampLong(keyValue(key))).c_str());
  return mdy;
}
