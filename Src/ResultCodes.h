// SPDX-License-Identifier: BSD-3-Clause
// The result codes of the library: 0 for success, a negative code for each kind of failure. The
// entry points pass a converter's code through unchanged, so callers may see any of them.
#pragma once

#include "CSC/ResultCodes.h"
