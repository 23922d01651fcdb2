// The in-place rewrite table's JPEG rows.
#include "tests/support/rewrite_rows.h"

std::vector<Rewrite_row> jpeg_rewrite_rows() { return {}; }
