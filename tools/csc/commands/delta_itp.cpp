// SPDX-License-Identifier: BSD-3-Clause
// csc delta-itp: how far two images lie apart in ΔE ITP (ITU-R BT.2124), with a heat map.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "VF/VideoFrameManipulators.h"
#include "arguments/arguments.h"
#include "framelibrary.h"
#include "arguments/common_options.h"
#include "imaging/color_accuracy.h"
#include "imaging/image_files.h"
#include "imaging/memory.h"
#include "commands/commands.h"
#include "arguments/conversion_arguments.h"
#include "output/delta_statistics.h"
#include "output/heat_map.h"
#include "output/json_writer.h"
#include "arguments/measurement_arguments.h"
#include "output/output.h"
#include "files/standard_streams.h"

namespace {

// Measures how far two images of one size lie apart and prints statistics as text or JSON, with an
// optional heat map file and an exit code for a maximum above a limit. RunDeltaITP checks the
// options before it reads any image; ReadImages then brings both frames into one colour space. The
// values come from a list of points or from bands of rows over the whole frame, and both ways end
// in one DeltaStatistics, which the reports and the limit check share. Positions turns the index
// of a value back into x and y, so values must stay in the order they were measured. The frames
// are needed until the last measuring pass and are given up before a heat map is built.
constexpr Option kDeltaITPOptions[] = {
    kFromOption,
    {"--from-a", true, "the colour space of A, instead of the one its file brings (and of --from)", "SPACE",
     ValueKind::kColorSpace},
    {"--from-b", true, "the colour space of B, instead of the one its file brings (and of --from)", "SPACE",
     ValueKind::kColorSpace},
    kWhiteOption,
    kSceneOption,
    kPointsOption,
    {"--map", true, "writes a heat map of every pixel's Delta E ITP as a PNG file", "OUT.png", ValueKind::kFile},
    {"--max", true, "the Delta E ITP that is white on the heat map (default 5)", "D", ValueKind::kNumber},
    {"--fail-above", true, "exits with 3 when the maximum is above D", "D", ValueKind::kNumber},
    kJSONOption,
    kMaxPixelsOption,
};

// The paths and the size outlive the pixels: RunDeltaITP empties both frames before it builds a
// heat map, and the heat map and the reports still need the other fields. Width and height are set
// only once the two frames are known to agree on them.
struct Images {
    std::string pathA, pathB;
    Frame a, b;
    unsigned int width = 0, height = 0;
};

// The space for one image wins over the one for both, so --from X with --from-b Y gives X for A
// and Y for B. When neither is given the result is empty, which leaves the decision to the file.
// It returns a reference to one of its arguments, so both must outlive its use.
const zel::ColorSpace& Given(const zel::ColorSpace& one, const zel::ColorSpace& both) {
    return one.empty() ? both : one;
}

// B's pixels as float samples in A's colour space, for a measurement that takes both in one.
bool IntoColorSpaceOf(const Frame& a, const Measurement& measurement, Frame& b, std::string& error) {
    const zel::Rect bounds = b->GetBounds();
    // The new frame has B's size and pixel aspect ratio but A's colour space, so the copy into it
    // is what converts the pixels. Float samples spare the result a rounding to integer codes
    // before it is measured.
    Frame converted;
    const int created = VF::CreateVideoFrame(converted, zel::kPixelFormat_BGRA_4444_32f, bounds.width, bounds.height,
                                             b->GetPixelAspectRatio(), a->GetColorSpace(), false, false);
    if (created != 0 || converted.empty()) {
        error = "cannot make a frame to compare the images in: " + Explained(created);
        return false;
    }
    converted->SetFieldType(zel::kFieldType_Progressive);
    // The same white luminance goes into the measurement later; with another one here, B would be
    // scaled differently from what the measurement assumes.
    const zel::ColorManagementSettings settings{zel::GraphicsWhiteLuminance{float(measurement.whiteLuminance)}};
    const int copied = VF::VideoFrameManipulators::CopyFrame(b, converted, zel::kRenderQuality_High, settings);
    // Only a negative result counts as failure here, while the creation above takes any result
    // other than 0 as one.
    if (copied < 0) {
        error = "conversion from " + DescribeColorSpace(b->GetColorSpace()) + " to " +
                DescribeColorSpace(a->GetColorSpace()) + " failed: " + Explained(copied);
        return false;
    }
    // B is replaced only after the copy succeeded, so a failure leaves the caller's frame as it
    // was.
    b = converted;
    return true;
}

// Both images, of one size, in equivalent colour spaces as the measurement needs them: B is
// converted into A's when their tags (or --from-a, --from-b) say two colour spaces. A file without
// tags beside one with them is refused: it does not say what it is.
bool ReadImages(const Arguments& arguments, const Measurement& measurement, Images& images, std::string& error) {
    // Both indexes rely on RunDeltaITP having refused any count of images other than two.
    images.pathA = arguments.Positionals()[0];
    images.pathB = arguments.Positionals()[1];
    // The decoder holds a file's bytes while it decodes it, so the larger file goes first: its
    // bytes then never lie beside the other image. A's failure is the one reported when both fail.
    std::error_code unknown;
    // A size that cannot be found, as for a missing file, counts as 0 instead of throwing. Such a
    // path is then never the larger one, and ReadImage is left to report what is wrong with it.
    const auto fileSize = [&unknown](const std::string& path) {
        const std::uintmax_t size = std::filesystem::file_size(path, unknown);
        return unknown ? 0 : size;
    };
    const std::uint64_t maxPixels = MaxPixelsOf(arguments);
    CSC::ImageFileInfo infoA, infoB;
    const zel::ColorSpace& givenA = Given(measurement.fromA, measurement.from);
    const zel::ColorSpace& givenB = Given(measurement.fromB, measurement.from);
    // With A of 2 MB and B of 9 MB, B is read first. Equal sizes, or two unknown ones, keep the
    // order A, B.
    if (fileSize(images.pathB) > fileSize(images.pathA)) {
        if (!ReadImage(images.pathB, givenB, images.b, infoB, error, maxPixels)) {
            // B has failed already, and A is read only to learn whether it fails too. If A can be
            // read, B's message is put back; if not, error now holds A's message and stays.
            const std::string errorB = error;
            if (ReadImage(images.pathA, givenA, images.a, infoA, error, maxPixels)) error = errorB;
            return false;
        }
        if (!ReadImage(images.pathA, givenA, images.a, infoA, error, maxPixels)) return false;
    } else if (!ReadImage(images.pathA, givenA, images.a, infoA, error, maxPixels) ||
               !ReadImage(images.pathB, givenB, images.b, infoB, error, maxPixels)) {
        return false;
    }
    const zel::Rect a = images.a->GetBounds(), b = images.b->GetBounds();
    const auto size = [](const zel::Rect& r) { return std::to_string(r.width) + "x" + std::to_string(r.height); };
    // The conversion further down makes its frame in B's own size and so would not even out a
    // difference. 1920x1080 against 1920x1081 ends here.
    if (a.width != b.width || a.height != b.height) {
        error = InputName(images.pathA) + " is " + size(a) + " and " + InputName(images.pathB) + " is " + size(b) +
                ": only images of one size can be compared";
        return false;
    }
    images.width = unsigned(a.width);
    images.height = unsigned(a.height);
    const zel::ColorSpace spaceA = images.a->GetColorSpace(), spaceB = images.b->GetColorSpace();
    // Equivalence is asked rather than identity, so two descriptions of the same space do not cost
    // a conversion.
    const bool equivalent = CSC::AreColorSpacesEquivalent(spaceA, spaceB, zel::kPixelFormat_Any, zel::kPixelFormat_Any,
                                                          zel::kMatchColorSpace_All);
    // Two files without tags are taken as one colour space, as they always were; a file without
    // tags beside one with them could be in any.
    const bool untaggedA = infoA.colorSource == CSC::ImageColorSource::kDefault;
    const bool untaggedB = infoB.colorSource == CSC::ImageColorSource::kDefault;
    // This comes before the equivalence result is used, so a lone untagged file is refused even
    // when its assumed space matches the other's. With A untagged and B tagged, the message names
    // A and suggests --from-a.
    if (untaggedA != untaggedB) {
        const std::string unknown = InputName(untaggedA ? images.pathA : images.pathB);
        error = InputName(images.pathA) + " (" + DescribeColorSpace(spaceA) + ") and " + InputName(images.pathB) +
                " (" + DescribeColorSpace(spaceB) + ")" +
                (equivalent ? ":" : " are in colour spaces that are not equivalent, and") + " " + unknown +
                " has no colour tag to say which it is in; " + (untaggedA ? "--from-a" : "--from-b") +
                " SPACE says it (--from SPACE measures both in one)";
        return false;
    }
    // Equivalent spaces leave B exactly as it was decoded, in its own pixel format.
    if (equivalent) return true;
    return IntoColorSpaceOf(images.a, measurement, images.b, error);
}

// Where value i of a measurement lies: at the --points, or every pixel, row by row from the top.
struct Positions {
    const TestPoints* points = nullptr;  // null: every pixel
    unsigned int width = 0;

    // Without points, X is the remainder and Y the quotient by the width: in an image 4 wide,
    // value 6 lies at 2,1. The width must not be 0 then. With points, i must be below their
    // number, and the list must outlive this object, which only points to it.
    unsigned int X(std::size_t i) const { return points ? points->x[i] : unsigned(i % width); }
    unsigned int Y(std::size_t i) const { return points ? points->y[i] : unsigned(i / width); }
    std::string Name(std::size_t i) const { return std::to_string(X(i)) + "," + std::to_string(Y(i)); }
};

// The deltas may be empty here, because without points they are kept only for a heat map and are
// freed once it is made. They are read only when listPoints is set, so the count has to come from
// the statistics and not from the vector.
JSONObject Report(const Images& images, const Measurement& measurement, const Positions& points,
                  const std::vector<float>& deltas, const DeltaStatistics& statistics, const std::string* map,
                  bool listPoints) {
    JSONObject report;
    report.Add("a", images.pathA).Add("b", images.pathB).Add("white", std::size_t(measurement.whiteLuminance));
    if (listPoints) {
        std::vector<JSONObject> list;
        for (std::size_t i = 0; i < deltas.size(); ++i)
            list.push_back(JSONObject()
                               .Add("x", std::size_t(points.X(i)))
                               .Add("y", std::size_t(points.Y(i)))
                               .Add("delta_itp", double(deltas[i])));
        report.Add("points", list);
    }
    // The index counts values in measuring order; only Positions can say which pixel it means.
    const std::size_t at = statistics.maximumIndex;
    report.Add("count", statistics.count)
        .Add("mean", statistics.mean)
        .Add("standard_deviation", statistics.standardDeviation)
        .Add("percentile_95", statistics.percentile95)
        .Add("percentile_99", statistics.percentile99)
        .Add("maximum", JSONObject()
                            .Add("delta_itp", statistics.maximum)
                            .Add("x", std::size_t(points.X(at)))
                            .Add("y", std::size_t(points.Y(at))))
        .Add("share_at_or_above_1", statistics.shareNoticeable);
    // Without a heat map the field is left out rather than written as null.
    if (map) report.Add("map", *map);
    return report;
}

// As in the JSON report, the deltas are read only for listed points. B is named first because it
// is measured against A as the reference.
void PrintReport(const Images& images, const Positions& points, const std::vector<float>& deltas,
                 const DeltaStatistics& statistics, const std::string* map, double mapMaximum, bool listPoints) {
    if (listPoints)
        for (std::size_t i = 0; i < deltas.size(); ++i) std::printf("%s %.4f\n", points.Name(i).c_str(), deltas[i]);
    std::printf("Delta E ITP (ITU-R BT.2124) of %s against %s, %zu %s\n", Printable(InputName(images.pathB)).c_str(),
                Printable(InputName(images.pathA)).c_str(), statistics.count, listPoints ? "points" : "pixels");
    std::printf("  mean                %.4f\n", statistics.mean);
    std::printf("  standard deviation  %.4f\n", statistics.standardDeviation);
    std::printf("  95th percentile     %.4f\n", statistics.percentile95);
    std::printf("  99th percentile     %.4f\n", statistics.percentile99);
    std::printf("  maximum             %.4f at %s\n", statistics.maximum, points.Name(statistics.maximumIndex).c_str());
    // The share is a fraction, which the JSON report passes on unchanged: 0.125 there is printed
    // as 12.50 % here.
    std::printf("  at or above 1       %.2f %% (1 is a just noticeable difference)\n",
                100 * statistics.shareNoticeable);
    if (map)
        std::printf("  heat map            %s (%s, 0 to %g)\n", Printable(*map).c_str(), kHeatMapRampName, mapMaximum);
}

// Why a measurement gave no values: memory that ran out (asked after the fact, as the other
// commands ask), or frames that the class would not measure.
std::string NoValues(const Images& images) {
    // Memory is asked about first, so the question about scene and display referred images appears
    // only when a working frame of this size would fit.
    const std::string both = InputName(images.pathA) + " and " + InputName(images.pathB);
    if (!FrameFits(kWorkingFormat, int(images.width), int(images.height)))
        return OutOfMemory(both, kWorkingFormat, int(images.width), int(images.height));
    return "the Delta E ITP measurement of " + both + " gave no values (are both scene or both display referred?)";
}
std::string NotFinite(const Positions& positions, std::size_t i) {
    return "the Delta E ITP at " + positions.Name(i) + " is not finite";
}

// Every pixel's ΔE ITP, in the library's row bands, summarised in two passes: over the values kept
// for a heat map (which needs them all), or over a second measurement, so that without a map no
// value is kept beyond what the percentiles need.
bool MeasureEveryPixel(const Images& images, const Measurement& measurement, bool keepValues,
                       const Positions& positions, std::vector<float>& deltas, DeltaStatistics& statistics,
                       std::string& error) {
    // Widening one factor first keeps the product out of 32 bits: 70000 x 70000 is 4,900,000,000,
    // more than an unsigned int holds.
    const std::size_t count = std::size_t(images.width) * images.height;
    DeltaStatisticsInPasses passes(count);
    // The value count doubles as the mark for "none found", since a real index is always below it.
    std::size_t measured = 0, firstNotFinite = count;
    // Reserving the full size up front avoids regrowing, which would hold the old and the new
    // storage at once.
    if (keepValues) deltas.reserve(count);
    const auto first = [&](const ColorAccuracy::DeltaITPBand& band) {
        // Indexes in a band start at 0, so the values of earlier bands are added. If 800 values
        // came before, a bad value at 5 in this band is number 805. The search stops at the first
        // find, also for the bands that follow.
        const std::size_t n = std::size_t(band.rows) * band.width;
        for (std::size_t i = 0; i < n && firstNotFinite == count; ++i)
            if (!std::isfinite(band.values[i])) firstNotFinite = measured + i;
        passes.First(band.values, n);
        if (keepValues) deltas.insert(deltas.end(), band.values, band.values + n);
        measured += n;
    };
    // Bands that do not add up to the whole image are treated like a failed measurement, since the
    // statistics were set up for exactly count values. The call must stand on the left, because it
    // is what fills measured.
    if (ColorAccuracy::EveryPixelDeltaITP(images.a, images.b, measurement.whiteLuminance, first) != 0 ||
        measured != count) {
        error = NoValues(images);
        return false;
    }
    // Checked before the second pass: the first pass took in the bad value too, so its sums are of
    // no use and a further measurement would be wasted.
    if (firstNotFinite != count) {
        error = NotFinite(positions, firstNotFinite);
        return false;
    }
    // The second pass has to see the same values as the first. It takes them in one piece from the
    // vector or band by band from a repeated measurement, for which both frames must still be
    // unchanged.
    if (keepValues) {
        passes.Second(deltas.data(), deltas.size());
    } else if (ColorAccuracy::EveryPixelDeltaITP(images.a, images.b, measurement.whiteLuminance,
                                                 [&](const ColorAccuracy::DeltaITPBand& band) {
                                                     passes.Second(band.values, std::size_t(band.rows) * band.width);
                                                 }) != 0) {
        error = NoValues(images);
        return false;
    }
    // The result is complete only after both passes have run.
    statistics = passes.Result();
    return true;
}

// A number option: above 0 when strictly, else 0 or more.
double Threshold(const Arguments& arguments, const char* option, double fallback, bool strictly) {
    // The comparisons are negated so that a NaN, for which both are false, is refused as well. 0
    // is refused for --max, which is strict, and accepted for --fail-above.
    const double value = arguments.Number(option, float(fallback));
    if (strictly ? !(value > 0) : !(value >= 0))
        throw UsageError(std::string(option) + (strictly ? " needs a number above 0" : " needs a number of 0 or more"));
    return value;
}

// Mistakes in the arguments are thrown as UsageError, while files that cannot be read, measured or
// written return the result of Fail.
int RunDeltaITP(const Arguments& arguments) {
    if (arguments.Positionals().size() != 2) throw UsageError("delta-itp needs two images, A.png B.png");
    if (arguments.Positionals()[0] == kStandardStreamPath && arguments.Positionals()[1] == kStandardStreamPath)
        throw UsageError("only one of A.png and B.png can be - (stdin)");
    const std::string* pointsText = arguments.Value("--points");
    const std::string* map = arguments.Value("--map");
    if (pointsText && map) throw UsageError("--map shows every pixel, so it does not go with --points");
    if (map && *map == kStandardStreamPath) throw UsageError("--map - and the report cannot both go to stdout");
    // Checked even when no heat map is asked for, so a bad --max is never passed over in silence.
    const double mapMaximum = Threshold(arguments, "--max", kDefaultHeatMapMaximum, true);
    // Whether the option was given is kept apart from its value, because 0 is a valid limit: it
    // makes any maximum above 0 fail.
    const bool failAbove = arguments.Has("--fail-above");
    const double limit = failAbove ? Threshold(arguments, "--fail-above", 0, false) : 0;
    TestPoints points;
    std::string error;
    if (pointsText && !ParseTestPoints(*pointsText, points, error)) throw UsageError(error);
    Measurement measurement;
    if (!MeasurementFromArguments(arguments, measurement, error)) return Fail(error);

    Images images;
    if (!ReadImages(arguments, measurement, images, error)) return Fail(error);
    // The null pointer is what selects every pixel. The width is copied, so positions stay usable
    // after the frames are gone.
    const Positions positions{pointsText ? &points : nullptr, images.width};
    std::vector<float> deltas;
    DeltaStatistics statistics;
    if (pointsText) {
        // Points can be checked against the image only now that its size is known; their syntax
        // was checked before any file was read.
        if (!TestPointsInside(points, images.width, images.height, error))
            return Fail(InputName(images.pathA) + ": " + error);
        deltas = ColorAccuracy().DeltaITP(images.a, images.b, points, measurement.whiteLuminance);
        // A list of another length cannot be matched to the points, so it counts as no
        // measurement.
        if (deltas.size() != points.size()) return Fail(NoValues(images));
        // A NaN has no place in the order that percentiles and a maximum need, so it must be
        // caught before the summary.
        for (std::size_t i = 0; i < deltas.size(); ++i)
            if (!std::isfinite(deltas[i])) return Fail(NotFinite(positions, i));
        statistics = Summarize(deltas);
    } else if (!MeasureEveryPixel(images, measurement, map != nullptr, positions, deltas, statistics, error)) {
        return Fail(error);
    }

    if (map) {
        // The images are measured: their memory goes (also from the frame library's pool, which
        // would keep it for frames of their size) before the heat map's is needed.
        images.a = images.b = Frame();
        // This has to follow the emptying of both frames, since memory that a frame still holds is
        // not yet the pool's to release.
        VF::ReleasePooledFrameMemory();
        const Frame heatMap = MakeHeatMap(deltas, int(images.width), int(images.height), mapMaximum);
        // Assigning a new vector gives the storage back, where clear() would keep it. From here on
        // the reports must not read single values.
        deltas = std::vector<float>();
        if (heatMap.empty()) return Fail("cannot make the heat map " + *map);
        // The heat map is written before anything is printed, so a failure leaves no report on
        // stdout that names a file which was not written.
        if (!WriteImage(*map, heatMap, error)) return Fail(error);
    }
    const bool listPoints = pointsText != nullptr;
    if (arguments.Has("--json")) {
        std::printf("%s\n", Report(images, measurement, positions, deltas, statistics, map, listPoints).Text().c_str());
    } else {
        PrintReport(images, positions, deltas, statistics, map, mapMaximum, listPoints);
    }
    // The report is already printed, so a run that fails this check still shows its numbers. The
    // unrounded maximum is compared, and one equal to the limit passes: with a limit of 1, exactly
    // 1 returns 0.
    if (failAbove && statistics.maximum > limit) {
        // Flushing puts the report ahead of the message when both streams go to one place.
        std::fflush(stdout);
        std::fprintf(stderr, "csc: the maximum Delta E ITP %.4f at %s is above %g\n", statistics.maximum,
                     positions.Name(statistics.maximumIndex).c_str(), limit);
        return kExitAboveThreshold;
    }
    return 0;
}

}  // namespace

// The help text repeats the default of 5 and the exit code 3 by hand, while the code takes them
// from kDefaultHeatMapMaximum and kExitAboveThreshold, so they have to change together.
const Command kDeltaITPCommand = {
    "delta-itp",
    "delta-itp A B [--from SPACE] [--from-a SPACE] [--from-b SPACE] [--white N] [--scene]\n"
    "            [--points \"X,Y ...\"]"
    " [--map OUT.png] [--max D] [--fail-above D] [--json]",
    "      Delta E ITP (ITU-R BT.2124; 1 is a just noticeable difference) of B against A, measured\n"
    "      by the \"ColorAccuracy\" script class: mean, standard deviation, 95th and 99th percentile\n"
    "      (nearest rank), maximum with its position and the share of pixels at or above 1, over\n"
    "      every pixel or at the --points (each listed too). The images must be of one size. Each\n"
    "      image's colour space comes from its tags, or from --from-a, --from-b (--from gives both\n"
    "      one); B is converted into A's when they differ, so an SDR render and its HDR grade are\n"
    "      compared as they look. A file without colour tags beside one with them is an error (two\n"
    "      without are taken as one colour space). --map writes a heat map PNG: each\n"
    "      pixel's value on the cubehelix colour ramp (D. A. Green 2011: black at 0, through blue,\n"
    "      green and pink, to white at --max, default 5, and above; its brightness rises with the\n"
    "      value), with a legend strip along the bottom. --json prints one JSON object instead of\n"
    "      the table. --fail-above D exits with 3 when the maximum is above D. One of A and B may be\n"
    "      - (stdin)\n",
    true,
    Options(kDeltaITPOptions),
    RunDeltaITP,
};
