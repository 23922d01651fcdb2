// POSIX file status for the thumbnail tiles, and the stamp of a file read.
#include <sys/stat.h>

#include <cstdio>

#include "core/platform.h"

bool owner_can_read(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IRUSR) != 0;
}

bool file_stamp(std::FILE* file, std::int64_t& size, std::int64_t& changed_ns) {
  struct stat st;
  if (!file || ::fstat(fileno(file), &st) != 0) return false;
  size = st.st_size;
  changed_ns = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return true;
}
