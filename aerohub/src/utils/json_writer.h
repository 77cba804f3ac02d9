#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace aerohub {

// Compact JSON in the order the caller writes it: keys are never reordered, numbers are written in
// the shortest form that reads back to the same value (integral floats keep ".0"), non-finite
// numbers become null, and only what JSON requires is escaped.
class JsonWriter {
 public:
  JsonWriter& beginObject();
  JsonWriter& endObject();
  JsonWriter& beginArray();
  JsonWriter& endArray();
  JsonWriter& key(std::string_view name);

  JsonWriter& value(double v);
  JsonWriter& value(float v);
  JsonWriter& value(std::int64_t v);
  JsonWriter& value(std::uint64_t v);
  JsonWriter& value(std::int32_t v) { return value(static_cast<std::int64_t>(v)); }
  JsonWriter& value(std::uint32_t v) { return value(static_cast<std::uint64_t>(v)); }
  JsonWriter& value(bool v);
  JsonWriter& value(std::string_view v);
  JsonWriter& value(const char* v) { return value(std::string_view(v)); }
  JsonWriter& null();

  // Already-serialised JSON, inserted as one value.
  JsonWriter& raw(std::string_view json);

  template <typename T>
  JsonWriter& field(std::string_view name, const T& v) {
    key(name);
    return value(v);
  }

  [[nodiscard]] const std::string& str() const { return out_; }
  std::string take() { return std::move(out_); }

 private:
  void separate();

  std::string out_;
  // One entry per open container: whether something has been written into it yet.
  std::vector<bool> hasItem_;
  bool afterKey_ = false;
};

// The shortest text that reads back as `v`, in the JSON number form above ("1.0", "0.1", "1e20").
std::string formatDouble(double v);
std::string formatFloat(float v);
// `s` as a JSON string literal, quotes included.
void appendJsonString(std::string& out, std::string_view s);

}  // namespace aerohub
