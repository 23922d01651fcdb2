// The in-place rewrite table's TIFF rows.
#include "tests/support/rewrite_rows.h"

std::vector<Rewrite_row> tiff_rewrite_rows() { return {}; }
