// The one lookup of the project's tables (constexpr arrays of plain structs): searched in order,
// the first match wins. The contract's own tables use it, and so do the filter's and the panels'.
#pragma once

#include <string_view>

namespace zt {

// A column's value against a key: texts by their characters (a null text matches nothing), any
// other type by ==.
constexpr bool ColumnMatches(const char* value, std::string_view key) {
  return value != nullptr && std::string_view(value) == key;
}
constexpr bool ColumnMatches(const char* value, const char* key) {
  return key != nullptr && ColumnMatches(value, std::string_view(key));
}
template <class Value, class Key>
constexpr bool ColumnMatches(const Value& value, const Key& key) {
  return value == key;
}

// The first row of table (a built-in array or a std::array) whose column matches key, or null.
template <class Table, class Row, class Column, class Key>
constexpr const Row* FindRow(const Table& table, Column Row::*column, const Key& key) {
  for (const Row& row : table) {
    if (ColumnMatches(row.*column, key)) return &row;
  }
  return nullptr;
}

}  // namespace zt
