// Everything the library exports in namespace CSC.
#pragma once

#include "CSC/ConvertFrame.h"
