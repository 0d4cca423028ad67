// The lookup of the row tables that map a library's item codes to their places: the first row
// whose key field equals the value, null when none does.
#pragma once
#include <cstddef>

namespace plat {

template <class Row, size_t N, class Key, class Value>
const Row* FindRow(const Row (&rows)[N], Key Row::*key, const Value& value) {
  for (const Row& row : rows)
    if (row.*key == value) return &row;
  return nullptr;
}

}  // namespace plat
