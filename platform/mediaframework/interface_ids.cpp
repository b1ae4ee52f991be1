// SPDX-License-Identifier: BSD-3-Clause
#include "mediaframework.h"

namespace zel {

// Registry identifiers the frame interfaces are queried by.
const Guid IVideoFrame::kInterfaceId = GuidFromString("{6A0C8F0E-3B57-4C1D-9E62-0D41A7B2C915}");
// The class only declares its identifier, so it needs exactly one definition, here. The text must
// stay different from the others, or a query could not tell two interfaces apart.
const Guid IVideoFrameMemoryAccess::kInterfaceId = GuidFromString("{58D1D4D6-E9FB-4FE0-A8BC-3A3C7634EB3B}");
const Guid IVideoFrame2DPixelMemoryAccess::kInterfaceId = GuidFromString("{282D21CF-D8DA-4E4F-82BE-6E9C176CA796}");
const Guid IHardwareResidentCPUFrameConversion::kInterfaceId = GuidFromString("{31244FCF-3C43-4B40-93DD-2A02F7EE3787}");
// Marker interfaces declare no methods, so the answer to a query by this identifier is all they
// convey.
const Guid INonWriteableVideoFrame::kInterfaceId = GuidFromString("{CF026861-A969-4B32-9A5A-349196DBA591}");
const Guid ISelfDuplicatingVideoFrame::kInterfaceId = GuidFromString("{9BE52744-91EF-46DC-A86E-63BF7D2EA218}");

}  // namespace zel
