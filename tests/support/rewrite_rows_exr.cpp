// The in-place rewrite table's EXR rows.
#include "tests/support/rewrite_rows.h"

std::vector<Rewrite_row> exr_rewrite_rows() { return {}; }
