// The rows of the in-place rewrite table: a file turned or mirrored in place by the batch,
// and what must hold of it afterwards, read back with the formats' own libraries. Each
// format gives its rows from a file of its own.
#pragma once
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

struct Rewrite_row {
  std::string name;  // the test's name: letters, digits and '_'
  uint32_t type;     // the type code the selection gives the file
  /// Writes the fixture into the folder and returns its path.
  std::function<std::string(const Temp_dir&)> write;
  int degrees = 90;  // turned by this many degrees (clockwise), unless axis is set
  char axis = 0;     // 'x' or 'y': mirrored instead
  /// Non-empty: the batch leaves the file alone, byte for byte, and its alert gives this
  /// reason with the file's path.
  std::string refusal;
  /// What must hold of the file written (path), given the bytes it held before; uses
  /// gtest's assertions.
  std::function<void(const std::string& path, const std::string& before)> check;
};

/// gtest names a failing row by its name.
inline void PrintTo(const Rewrite_row& row, std::ostream* out) { *out << row.name; }

std::vector<Rewrite_row> jpeg_rewrite_rows();
std::vector<Rewrite_row> png_rewrite_rows();
std::vector<Rewrite_row> tiff_rewrite_rows();
std::vector<Rewrite_row> exr_rewrite_rows();
