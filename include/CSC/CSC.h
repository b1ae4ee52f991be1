// SPDX-License-Identifier: BSD-3-Clause
// Everything the library exports in namespace CSC.
#pragma once

#include "CSC/ColorSpaceNames.h"
#include "CSC/ColorSpaceQueries.h"
#include "CSC/ConvertAnyToAny.h"
#include "CSC/ConvertFrame.h"
#include "CSC/ICCProfileFiles.h"
#include "CSC/OCIOConfiguration.h"
#include "CSC/PreparedConversion.h"
#include "CSC/ResultCodes.h"
