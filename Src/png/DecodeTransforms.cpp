#include "png/DecodeTransforms.h"

#include "VF/PNG.h"

namespace VF::png {

bool ReadHeader(png_structp png, png_infop info, PNGHeader& header) {
    int compression = 0, filter = 0;
    return png_get_IHDR(png, info, &header.width, &header.height, &header.bitDepth, &header.colorType,
                        &header.interlace, &compression, &filter) != 0;
}

int SetDecodeTransforms(png_structp png, png_infop info, const PNGHeader& header) {
    png_set_expand(png);
    if (header.colorType & PNG_COLOR_MASK_PALETTE) png_set_palette_to_rgb(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    png_set_bgr(png);
    if (header.bitDepth == 16) png_set_strip_16(png);
    const bool grey = (header.colorType & PNG_COLOR_MASK_COLOR) == 0;
    if (header.bitDepth < 8 || grey) png_set_packing(png);
    if (grey) png_set_gray_to_rgb(png);
    png_set_filler(png, header.bitDepth == 16 ? 0xFFFFFFFFu : 0xFFu, PNG_FILLER_AFTER);
    return header.interlace != PNG_INTERLACE_NONE ? png_set_interlace_handling(png) : 1;
}

zel::PixelFormat DecodedPixelFormat(png_structp png, png_infop info, const PNGHeader& header) {
    // tRNS counts as alpha: a palette or key-colour file's transparency is as real as an alpha
    // channel's, and BGRX would tell every later step to ignore it.
    const bool transparency =
        (header.colorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    return transparency ? zel::kPixelFormat_BGRA_4444_8u : zel::kPixelFormat_BGRX_4444_8u;
}

void LimitChunks(png_structp png) {
    png_set_chunk_malloc_max(png, kMaxPNGChunkBytes);
    // Every ancillary chunk libpng knows except tRNS, and every unknown chunk, is skipped: text
    // chunks in particular would each be unpacked and kept (up to a thousand of them).
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    static const png_byte kChunksRead[] = "iCCP\0pHYs";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_AS_DEFAULT, kChunksRead, 2);
}

}  // namespace VF::png
