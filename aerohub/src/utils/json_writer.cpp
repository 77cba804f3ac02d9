/*
 * Builds JSON text by appending to one string, with number layout done by formatShortest. Each
 * value, key and opening bracket first calls separate, which decides on the comma from a stack
 * with one flag per open container. The caller must pair every begin with its end and give each
 * object value a key first; the writer does not check this.
 */
#include "utils/json_writer.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "utils/text.h"

namespace aerohub {
namespace {

// Lays out shortest round-trip digits the way readers of our JSON expect: plain decimals for
// exponents from -5 to 16, otherwise scientific with a bare exponent ("1e20", "1.5e-7").
template <typename F>
std::string formatShortest(F v) {
  if (!std::isfinite(v)) return "null";
  char buf[64];
  // Without a precision, to_chars gives the fewest digits that read back as the same value. A
  // double takes at most 24 characters this way, so the buffer is large enough.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(end - buf));
  std::string out;
  if (sci.front() == '-') {
    out.push_back('-');
    sci.remove_prefix(1);
  }
  const auto ePos = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, ePos)) {
    if (c != '.') digits.push_back(c);
  }
  const int exp10 = std::atoi(std::string(sci.substr(ePos + 1)).c_str());
  // Zero has no leading digit to place, so it leaves early; the sign is already in `out`, so
  // negative zero becomes "-0.0".
  if (digits == "0") return out + "0.0";
  const int len = static_cast<int>(digits.size());
  const int kk = exp10 + 1;  // position of the decimal point after the first digit
  // Whole numbers: 1500 has digits "15" and kk 4, so two zeros are added for "1500.0". The limit
  // of 16 writes 1e15 in full but 1e16 as "1e16".
  if (len <= kk && kk <= 16) {
    out += digits;
    out.append(static_cast<std::size_t>(kk - len), '0');
    out += ".0";
  } else if (0 < kk && kk <= 16) {
    // The point falls inside the digits: "125" with kk 2 gives "12.5".
    out += digits.substr(0, static_cast<std::size_t>(kk));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(kk));
  } else if (-5 < kk && kk <= 0) {
    // Small fractions: 0.00015 has digits "15" and kk -3, so three zeros follow the point.
    out += "0.";
    out.append(static_cast<std::size_t>(-kk), '0');
    out += digits;
  } else {
    out += digits.substr(0, 1);
    if (len > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += 'e';
    out += std::to_string(kk - 1);
  }
  return out;
}

}  // namespace

std::string formatDouble(double v) {
  return formatShortest(v);
}
// Formatting as float keeps 0.1f at "0.1"; widened to double it would print 0.10000000149011612.
std::string formatFloat(float v) {
  return formatShortest(v);
}

void appendJsonString(std::string& out, std::string_view s) {
  out.push_back('"');
  appendEscaped(out, s, EscapeStyle::Json);
  out.push_back('"');
}

// A value right after its key takes no comma and only clears the flag. Otherwise a comma is
// written unless this is the container's first item; at the top level nothing is written.
void JsonWriter::separate() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (!hasItem_.empty()) {
    if (hasItem_.back()) out_.push_back(',');
    hasItem_.back() = true;
  }
}

JsonWriter& JsonWriter::beginObject() {
  // Must run before the push, so that the comma and the mark go to the enclosing container and not
  // to the new one.
  separate();
  out_.push_back('{');
  hasItem_.push_back(false);
  return *this;
}

JsonWriter& JsonWriter::endObject() {
  out_.push_back('}');
  // Uncovers the parent's flag, which beginObject already set, so the next sibling gets its comma.
  hasItem_.pop_back();
  return *this;
}

JsonWriter& JsonWriter::beginArray() {
  separate();
  out_.push_back('[');
  hasItem_.push_back(false);
  return *this;
}

JsonWriter& JsonWriter::endArray() {
  out_.push_back(']');
  hasItem_.pop_back();
  return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
  separate();
  appendJsonString(out_, name);
  out_.push_back(':');
  // Makes the next separate call skip the comma between the colon and the value.
  afterKey_ = true;
  return *this;
}

JsonWriter& JsonWriter::value(double v) {
  separate();
  out_ += formatDouble(v);
  return *this;
}

JsonWriter& JsonWriter::value(float v) {
  separate();
  out_ += formatFloat(v);
  return *this;
}

JsonWriter& JsonWriter::value(std::int64_t v) {
  separate();
  out_ += std::to_string(v);
  return *this;
}

JsonWriter& JsonWriter::value(std::uint64_t v) {
  separate();
  out_ += std::to_string(v);
  return *this;
}

JsonWriter& JsonWriter::value(bool v) {
  separate();
  out_ += v ? "true" : "false";
  return *this;
}

JsonWriter& JsonWriter::value(std::string_view v) {
  separate();
  appendJsonString(out_, v);
  return *this;
}

JsonWriter& JsonWriter::null() {
  separate();
  out_ += "null";
  return *this;
}

JsonWriter& JsonWriter::raw(std::string_view json) {
  separate();
  // Inserted unescaped and unchecked, so `json` must be one complete value.
  out_ += json;
  return *this;
}

}  // namespace aerohub
