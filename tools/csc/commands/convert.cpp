// SPDX-License-Identifier: BSD-3-Clause
// csc convert: image files from one colour space to another.
#include <algorithm>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CSC/ImageBands.h"
#include "VF/VideoFrameManipulators.h"
#include "arguments/arguments.h"
#include "batch/batch_runner.h"
#include "batch/progress.h"
#include "files/output_file.h"
#include "files/standard_streams.h"
#include "output/json_writer.h"
#include "arguments/common_options.h"
#include "commands/commands.h"
#include "arguments/conversion_arguments.h"
#include "imaging/image_files.h"
#include "imaging/memory.h"
#include "output/output.h"

namespace {

namespace fs = std::filesystem;

constexpr Option kConvertOptions[] = {
    kToOption,
    kFromOption,
    kWhiteOption,
    {"--quality", true, "the render quality, 1 (draft) to 5 (default 4)", "N", ValueKind::kChoice, "1 2 3 4 5"},
    {"--out-dir", true, "writes each IN to DIR under its own name (DIR is created)", "DIR", ValueKind::kDirectory},
    {"--jobs", true, "converts up to N files at once (default: one a processor)", "N", ValueKind::kNumber},
    {"--depth", true,
     "bits a sample of the output: 8, 16, or 32f (float) where the format holds it (default: the input's; 16 for "
     "PQ and HLG)",
     "D", ValueKind::kChoice, "8 16 32f"},
    {"--compression", true, "zlib's level 1, 6 or 9 for the files written (default: default)", "C", ValueKind::kChoice,
     "fast default best"},
    kJSONOption,
    kMaxPixelsOption,
    kToneMapOption,
    kPeakOption,
    kDisplayOption,
    kViewOption,
};

constexpr unsigned long kMaxJobs = 1024;

// --compression: the zlib level of the files written.
constexpr struct {
    const char* name;
    VF::PNGCompression compression;
} kCompressionNames[] = {
    {"fast", VF::PNGCompression::kFast},
    {"default", VF::PNGCompression::kDefault},
    {"best", VF::PNGCompression::kBest},
};

VF::PNGCompression CompressionFromArguments(const Arguments& arguments) {
    const std::string* text = arguments.Value("--compression");
    if (!text) return VF::PNGCompression::kDefault;
    for (const auto& entry : kCompressionNames)
        if (*text == entry.name) return entry.compression;
    throw UsageError("--compression needs fast, default or best, not '" + *text + "'");
}

// What every file of one run is converted with.
struct FileConversionSettings {
    zel::ColorSpace from;  // empty: the colour space each file brings
    zel::ColorSpace to;
    zel::ColorManagementSettings settings;
    zel::RenderQuality quality = zel::kRenderQuality_High;
    std::optional<CSC::ImageSampleDepth> depth;  // --depth; empty: the input's, 16 for PQ and HLG
    VF::PNGCompression compression = VF::PNGCompression::kDefault;
    std::uint64_t maxPixels = kDefaultMaxPixels;
    int deflateThreads = 0;          // each file's share of the processors; 0: all of them
    CSC::ConversionOptions options;  // --tone-map, --display and --view
    bool peakGiven = false;          // --peak; otherwise each file's light level, else the default
    // The colour space the output is tagged with: the destination, or the model colour space of
    // the same code values for an OpenColorIO display colour space that has one.
    zel::ColorSpace tagAs;
};

// --depth as the output format holds it: 16 is half float for OpenEXR.
std::optional<CSC::ImageSampleDepth> DepthArgument(const std::string* text) {
    if (!text) return std::nullopt;
    if (*text == "8") return CSC::ImageSampleDepth::k8;
    if (*text == "16") return CSC::ImageSampleDepth::k16;
    if (*text == "32f") return CSC::ImageSampleDepth::k32Float;
    throw UsageError("--depth needs 8, 16 or 32f, not '" + *text + "'");
}

// The depth of the output: the one asked for, else the input's as the output format holds it,
// deepened to 16 bits for PQ and HLG (8-bit PQ has only 149 codes below 203 cd/m2).
bool OutputDepth(const FileConversionSettings& request, const CSC::ImageFileInfo& input, CSC::ImageFileFormat format,
                 const std::string& out, CSC::ImageSampleDepth& depth, std::string& error) {
    depth = request.depth.value_or(input.depth);
    if (!request.depth && CSC::IsHighDynamicRange(request.tagAs) && depth == CSC::ImageSampleDepth::k8)
        depth = CSC::ImageSampleDepth::k16;
    if (format == CSC::ImageFileFormat::kOpenEXR && depth == CSC::ImageSampleDepth::k16)
        depth = CSC::ImageSampleDepth::k16Float;
    if (!request.depth) depth = CSC::DefaultDepthForFormat(format, depth);
    if (CSC::ImageFileFormatHoldsDepth(format, depth)) return true;
    error = out + ": " + CSC::ImageFileFormatName(format) + " does not hold --depth " +
            CSC::ImageSampleDepthName(depth) + " samples";
    return false;
}

// The options for one file: a tone map without --peak starts from the file's content light level,
// else its mastering display's peak (else the library's default).
CSC::ConversionOptions OptionsFor(const FileConversionSettings& request, const CSC::ImageFileInfo& info) {
    CSC::ConversionOptions options = request.options;
    if (options.toneMapping == CSC::ToneMapping::kNone || request.peakGiven) return options;
    double peak = 0.0;
    if (info.contentLightLevel) peak = info.contentLightLevel->maxCLL;
    if (!(peak >= 1.0) && info.masteringDisplay) peak = info.masteringDisplay->maxLuminance;
    if (peak >= 1.0 && peak <= 10000.0) options.sourcePeakLuminance = float(peak);
    return options;
}

// The same pixels in a frame of another colour space, the one the file is tagged with.
bool Relabel(Frame& frame, const zel::ColorSpace& colorSpace, std::string& error) {
    const zel::Rect bounds = frame->GetBounds();
    Frame relabelled;
    if (VF::CreateVideoFrame(relabelled, frame->GetPixelType(), bounds.width, bounds.height,
                             frame->GetPixelAspectRatio(), colorSpace, false, false) != 0) {
        error = "cannot make a frame for the result";
        return false;
    }
    const auto from = frame.Query<zel::IVideoFrame2DPixelMemoryAccess>();
    const auto to = relabelled.Query<zel::IVideoFrame2DPixelMemoryAccess>();
    const auto fromMemory = frame.Query<zel::IVideoFrameMemoryAccess>();
    const auto toMemory = relabelled.Query<zel::IVideoFrameMemoryAccess>();
    if (!from || !to || !fromMemory || !toMemory || from->GetRowBytes() != to->GetRowBytes() ||
        fromMemory->GetDataSize() != toMemory->GetDataSize()) {
        error = "the result's memory cannot be relabelled";
        return false;
    }
    std::memcpy(toMemory->GetBaseAddress(), fromMemory->GetBaseAddress(), fromMemory->GetDataSize());
    frame = relabelled;
    return true;
}

// Why a conversion of width x height pixels gave no result.
std::string ConversionFailure(const std::string& in, int code, const zel::ColorSpace& from, const zel::ColorSpace& to,
                              int width, int height) {
    return code == VF::kFrameErrorOutOfMemory || !FrameFits(kWorkingFormat, width, height)
               ? OutOfMemory(in, kWorkingFormat, width, height)
               : in + ": conversion from " + DescribeColorSpace(from) + " to " + DescribeColorSpace(to) +
                     " failed: " + Explained(code);
}

// A conversion may hand back another frame; it must still be the one asked for.
bool IsFrameAskedFor(const Frame& frame, zel::PixelFormat format, int width, int height, const std::string& in,
                     std::string& error) {
    const zel::Rect result = frame->GetBounds();
    if (frame->GetPixelType() == format && result.width == width && result.height == height) return true;
    error = in + ": the conversion gave no frame of the input's size and format";
    return false;
}

// The format the pixels are converted into: the input's own 8-bit format when the output is
// 8-bit too, else float.
zel::PixelFormat ConversionFormat(zel::PixelFormat sourceFormat, const CSC::ImageWriteOptions& written) {
    const bool sourceEightBit = sourceFormat != zel::kPixelFormat_BGRA_4444_32f;
    return written.depth == CSC::ImageSampleDepth::k8 && sourceEightBit ? sourceFormat
                                                                        : zel::kPixelFormat_BGRA_4444_32f;
}

// What the output is written with besides its depth: alpha as the input's, the HDR metadata of
// its colour space, the tool's deflate.
void WriteSettings(const FileConversionSettings& request, const CSC::ImageFileInfo& info,
                   CSC::ImageWriteOptions& written) {
    written.alpha = info.hasAlpha;
    if (CSC::IsHighDynamicRange(request.tagAs)) written.masteringDisplay = CSC::MasteringDisplayFor(request.tagAs);
    written.png = ToolEncodeOptions(request.compression);
    written.png.deflateThreads = request.deflateThreads;
}

// Rows converted at once: enough that a call costs nothing beside its pixels, few enough that a
// band of an 8K picture in float is a few megabytes.
constexpr int kBandRows = 32;

// A PNG to a PNG a band of rows at a time, so neither picture is ever held whole: the same
// conversion of the same samples as ConvertWhole, and the same file (the band writer writes what
// the whole-frame encoder would).
bool ConvertInBands(const std::string& in, const std::string& out, const FileConversionSettings& request,
                    CSC::ImageBandReader& reader, const CSC::ImageFileInfo& info, std::string& error) {
    CSC::ImageWriteOptions written;
    written.format = CSC::ImageFileFormat::kPNG;
    if (!OutputDepth(request, info, written.format, out, written.depth, error)) return false;
    WriteSettings(request, info, written);
    const int width = reader.Width(), height = reader.Height();
    const zel::PixelFormat sourceFormat = reader.Format();
    const zel::PixelFormat format = ConversionFormat(sourceFormat, written);
    const CSC::ConversionOptions options = OptionsFor(request, info);
    CSC::ImageBandWriter writer;
    if (writer.Open(out, width, height, reader.PixelAspectRatio(), request.tagAs, written, error) != 0) return false;
    CSC::ContentLightLevelMeter meter(request.tagAs);
    bool measured = true;
    Frame band;
    while (reader.RowsLeft() > 0) {
        const int rows = std::min(kBandRows, reader.RowsLeft());
        if (reader.ReadBand(rows, band, error) != 0) return false;
        Frame converted = band;
        const int result = CSC::ConvertAnyToAny(converted, reader.ColorSpace(), sourceFormat, request.to, format,
                                                request.settings, options);
        if (result != 0) {
            error = ConversionFailure(in, result, reader.ColorSpace(), request.to, width, rows);
            return false;
        }
        if (!IsFrameAskedFor(converted, format, width, rows, in, error)) return false;
        measured = measured && meter.Add(converted);
        if (writer.WriteBand(converted, error) != 0) return false;
    }
    if (reader.Finish(error) != 0) return false;
    std::shared_ptr<zel::RecycledMemory> bytes;
    if (writer.Finish(measured ? meter.Result() : std::nullopt, bytes, error) != 0) return false;
    return WriteOutputFile(out, bytes->data(), bytes->size(), error);
}

// The input's pixels converted into a frame of the destination colour space (ConversionFormat),
// across colour-space kinds and with the rendering options, then rounded once to the output's
// depth as it is written, with its colour tags. False with error set.
bool ConvertWhole(const std::string& in, const std::string& out, const FileConversionSettings& request,
                  const std::shared_ptr<const zel::RecycledMemory>& bytes, std::string& error) {
    Frame source;
    CSC::ImageFileInfo info;
    const int decoded = CSC::DecodeImageFile(bytes, InputName(in), ImageReadOptionsFor(request.from, request.maxPixels),
                                             source, info, error);
    if (!ImageReadSucceeded(in, decoded, request.from, info, request.maxPixels, error)) return false;
    CSC::ImageWriteOptions written;
    written.format = OutputFormat(out);
    if (!OutputDepth(request, info, written.format, out, written.depth, error)) return false;
    WriteSettings(request, info, written);
    const zel::Rect bounds = source->GetBounds();
    const zel::PixelFormat sourceFormat = source->GetPixelType();
    const zel::PixelFormat format = ConversionFormat(sourceFormat, written);
    Frame destination = source;
    const int converted = CSC::ConvertAnyToAny(destination, source->GetColorSpace(), sourceFormat, request.to, format,
                                               request.settings, OptionsFor(request, info));
    if (converted != 0) {
        error = ConversionFailure(in, converted, source->GetColorSpace(), request.to, bounds.width, bounds.height);
        return false;
    }
    if (!IsFrameAskedFor(destination, format, bounds.width, bounds.height, in, error)) return false;
    // Converted in place (float frames) the frame still has the input's colour space; a view's
    // output is tagged as the model colour space of its codes.
    if (!destination->GetColorSpace().SameAs(request.tagAs) && !Relabel(destination, request.tagAs, error)) {
        error = in + ": " + error;
        return false;
    }
    if (CSC::IsHighDynamicRange(request.tagAs)) written.contentLightLevel = CSC::ContentLightLevel(destination);
    return WriteImage(out, destination, written, error);
}

// A PNG input (not interlaced) to a PNG output goes band by band; everything else through whole
// frames.
bool ConvertFile(const std::string& in, const std::string& out, const FileConversionSettings& request,
                 std::string& error) {
    std::shared_ptr<const zel::RecycledMemory> bytes;
    if (!ReadImageBytes(in, bytes, error)) return false;
    if (OutputFormat(out) == CSC::ImageFileFormat::kPNG) {
        CSC::ImageBandReader reader;
        CSC::ImageFileInfo info;
        const int opened =
            reader.Open(bytes, InputName(in), ImageReadOptionsFor(request.from, request.maxPixels), info, error);
        if (opened != CSC::kImageFileReadWhole) {
            return ImageReadSucceeded(in, opened, request.from, info, request.maxPixels, error) &&
                   ConvertInBands(in, out, request, reader, info, error);
        }
    }
    return ConvertWhole(in, out, request, bytes, error);
}

struct Job {
    std::string in;
    std::string out;
};

// IN OUT, or with --out-dir DIR every IN to DIR/ its own file name.
std::vector<Job> Jobs(const Arguments& arguments) {
    const std::vector<std::string>& files = arguments.Positionals();
    const std::string* directory = arguments.Value("--out-dir");
    if (!directory) {
        if (files.size() != 2) throw UsageError("convert needs IN.png OUT.png, or --out-dir DIR and IN.png ...");
        return {{files[0], files[1]}};
    }
    if (files.empty()) throw UsageError("convert --out-dir needs at least one IN.png");
    std::vector<Job> jobs;
    for (const std::string& in : files) {
        if (in == "-") throw UsageError("convert --out-dir needs file names: - (stdin) has none to write under");
        jobs.push_back({in, (fs::path(*directory) / fs::path(in).filename()).string()});
    }
    return jobs;
}

// An output must not replace its own input (IN OUT and --out-dir alike: an 8-bit conversion cannot
// be undone), nor, with --out-dir, the output of an earlier input of the same name. Decided before
// anything runs, so the answer does not depend on which job finishes first.
std::vector<std::string> Refusals(const std::vector<Job>& jobs) {
    std::vector<std::string> refusals(jobs.size());
    std::set<std::string> written;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const Job& job = jobs[i];
        if (SameFile(job.in, job.out)) {
            refusals[i] = job.in + ": the output " + job.out + " would replace the input itself";
            continue;
        }
        std::error_code ignored;
        const std::string out = fs::weakly_canonical(job.out, ignored).string();
        if (jobs.size() > 1 && !written.insert(out.empty() ? job.out : out).second)
            refusals[i] = job.in + ": " + job.out + " is the output of an earlier input of the same name";
    }
    return refusals;
}

unsigned JobCount(const Arguments& arguments, std::size_t files) {
    unsigned long jobs = AvailableProcessors();
    if (const std::string* text = arguments.Value("--jobs")) {
        if (!ParseWholeNumber(*text, kMaxJobs, jobs) || jobs < 1)
            throw UsageError("--jobs needs a whole number from 1 to " + std::to_string(kMaxJobs) + ", not '" + *text +
                             "'");
    }
    return unsigned(std::min<std::size_t>(jobs, files));
}

JSONObject Report(const std::vector<Job>& jobs, const std::vector<ItemResult>& results, std::size_t failed) {
    std::vector<JSONObject> files;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        JSONObject file;
        file.Add("in", jobs[i].in).Add("out", jobs[i].out).Add("ok", results[i].ok);
        if (!results[i].ok) file.Add("error", results[i].error);
        files.push_back(file);
    }
    return JSONObject().Add("files", files).Add("count", jobs.size()).Add("failed", failed);
}

int RunConvert(const Arguments& arguments) {
    const std::vector<Job> jobs = Jobs(arguments);
    const bool json = arguments.Has("--json");
    if (json && jobs.back().out == "-") throw UsageError("--json and the PNG file cannot both go to stdout");
    const unsigned jobCount = JobCount(arguments, jobs.size());
    FileConversionSettings request;
    // Files in flight share the processors for their deflate threads, rather than each taking all.
    if (jobCount > 1) request.deflateThreads = int(std::max(1u, AvailableProcessors() / jobCount));
    unsigned long quality = zel::kRenderQuality_High;
    if (const std::string* text = arguments.Value("--quality")) {
        if (!ParseWholeNumber(*text, zel::kRenderQuality_Max, quality) || quality < zel::kRenderQuality_Draft)
            throw UsageError("--quality needs a whole number from 1 to 5, not '" + *text + "'");
    }
    request.quality = zel::RenderQuality(quality);
    request.depth = DepthArgument(arguments.Value("--depth"));
    request.compression = CompressionFromArguments(arguments);
    request.maxPixels = MaxPixelsOf(arguments);
    std::string error;
    // A view names the colour space it ends in: --to may then be left out.
    const std::string* to = arguments.Has("--view") ? arguments.Value("--to") : &arguments.Required("--to");
    if (!SettingsFromArguments(arguments, request.settings, error) ||
        (to && !ParseColorSpaceArgument(*to, request.to, error)))
        return Fail(error);
    if (const std::string* from = arguments.Value("--from"))
        if (!ParseColorSpaceArgument(*from, request.from, error)) return Fail(error);
    request.peakGiven = arguments.Has("--peak");
    if (!ConversionOptionsFromArguments(arguments, request.from, 0.0f, request.options, error) ||
        (!to && !ViewColorSpace(request.options, request.to, error)))
        return Fail(error);
    request.tagAs = request.to;
    if (request.to.IsOCIO())
        if (const zel::ColorSpace model = CSC::ModelColorSpaceWithSameCodes(request.to); !model.empty())
            request.tagAs = model;

    if (arguments.Has("--out-dir")) {
        const std::string& directory = *arguments.Value("--out-dir");
        std::error_code code;
        fs::create_directories(directory, code);
        if (code || !fs::is_directory(directory))
            return Fail("cannot use " + directory +
                        " as --out-dir: " + (code ? code.message() : "it is not a directory"));
    }

    const std::vector<std::string> refusals = Refusals(jobs);
    Progress progress(jobs.size(), arguments.Has("--quiet"));
    std::size_t failed = 0;
    const std::vector<ItemResult> results = RunBatch(
        jobs.size(), jobCount,
        [&](std::size_t i) {
            ItemResult result;
            result.error = refusals[i];
            result.ok = result.error.empty() && ConvertFile(jobs[i].in, jobs[i].out, request, result.error);
            return result;
        },
        [&](std::size_t, const ItemResult& result) {
            if (!result.ok) {
                progress.Clear();
                Fail(result.error);
                ++failed;
            }
            progress.Advance();
        });
    const bool shown = progress.Shown();
    const double seconds = progress.Elapsed();
    progress.Clear();
    if (json) std::printf("%s\n", Report(jobs, results, failed).Text().c_str());
    if (failed == 0) {
        if (shown) std::fprintf(stderr, "converted %zu files in %.1f s\n", jobs.size(), seconds);
        return 0;
    }
    if (jobs.size() > 1) {
        std::string names;
        for (std::size_t i = 0; i < jobs.size(); ++i)
            if (!results[i].ok) names += (names.empty() ? "" : ", ") + jobs[i].in;
        Fail(std::to_string(failed) + " of " + std::to_string(jobs.size()) + " files failed: " + names);
    }
    return kExitError;
}

}  // namespace

const Command kConvertCommand = {
    "convert",
    "convert IN OUT --to SPACE [--from SPACE] [--depth D] [--white N] [--quality N] [--compression C]\n"
    "            [--tone-map MAP [--peak N]] [--display DISPLAY --view VIEW]\n"
    "  csc convert --to SPACE --out-dir DIR [--jobs N] [--json] [--from SPACE] [--depth D] [--white N]\n"
    "              [--quality N] [--compression C] [--tone-map MAP [--peak N]] [--display DISPLAY --view VIEW]\n"
    "              IN ...",
    "      converts image files into another colour space, alpha kept. Reads PNG, OpenEXR, TIFF,\n"
    "      DPX and JPEG (by content) and writes the format OUT's extension names (.png, .exr, .tif,\n"
    "      .dpx, .jpg; PNG otherwise). A file's colour space comes from its tags (PNG: cICP, iCCP,\n"
    "      sRGB, gAMA with cHRM; EXR chromaticities; TIFF and JPEG ICC profiles; DPX codes), else\n"
    "      BT.709; --from replaces it. The output gets the input's depth (16 bits for PQ and HLG;\n"
    "      --depth chooses), rounded once after the conversion, and its colour space in its tags\n"
    "      (cICP, or iCCP for ICC spaces; mDCV and cLLI for PQ and HLG), so reading it back needs no\n"
    "      --from. Quality 1-5 (default 4). - is stdin or stdout (PNG). Each output is written whole\n"
    "      under a temporary name, then renamed, so a failure or an interruption leaves none behind;\n"
    "      a device or FIFO is written directly, a link through to its target. With --out-dir each\n"
    "      IN goes to DIR under its own name (DIR is created), up to --jobs N at once; a bad file\n"
    "      does not stop the others, and the exit status is 1 if any failed. --json lists each\n"
    "      file's result. --compression fast, default or best: zlib's level 1, 6 or 9 for the PNG\n"
    "      files written (fast files are larger, best ones a little smaller and slower); every\n"
    "      processor deflates. Any --from and --to convert, across ICC, model and OpenColorIO\n"
    "      spaces. --tone-map bt2390 rolls PQ and HLG highlights off into an SDR --to (ITU-R\n"
    "      BT.2390) from --peak, else the file's content or mastering light level, else 1000 cd/m2.\n"
    "      --display and --view render an ocio: --from as OpenColorIO renders it for that display\n"
    "      (csc names --ocio), into the view's colour space unless --to says otherwise; the output is\n"
    "      tagged with the H.273 codes of the display where it has them\n",
    true,
    Options(kConvertOptions),
    RunConvert,
};
