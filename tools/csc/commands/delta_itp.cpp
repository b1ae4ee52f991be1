// csc delta-itp: how far two images lie apart in ΔE ITP (ITU-R BT.2124), with a heat map.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "arguments/arguments.h"
#include "arguments/common_options.h"
#include "imaging/color_accuracy.h"
#include "commands/commands.h"
#include "arguments/conversion_arguments.h"
#include "output/delta_statistics.h"
#include "output/heat_map.h"
#include "output/json_writer.h"
#include "arguments/measurement_arguments.h"
#include "output/output.h"
#include "files/standard_streams.h"

namespace {

constexpr Option kDeltaITPOptions[] = {
    kFromOption,
    kWhiteOption,
    kSceneOption,
    kPointsOption,
    {"--map", true, "writes a heat map of every pixel's Delta E ITP as a PNG file", "OUT.png", ValueKind::kFile},
    {"--max", true, "the Delta E ITP that is white on the heat map (default 5)", "D", ValueKind::kNumber},
    {"--fail-above", true, "exits with 3 when the maximum is above D", "D", ValueKind::kNumber},
    kJSONOption,
};

struct Images {
    std::string pathA, pathB;
    Frame a, b;
    unsigned int width = 0, height = 0;
};

// Both images, of one size and in equivalent colour spaces, as the measurement needs them.
bool ReadImages(const Arguments& arguments, const Measurement& measurement, Images& images, std::string& error) {
    images.pathA = arguments.Positionals()[0];
    images.pathB = arguments.Positionals()[1];
    if (!ReadImage(images.pathA, measurement.from, images.a, error) ||
        !ReadImage(images.pathB, measurement.from, images.b, error))
        return false;
    const zel::Rect a = images.a->GetBounds(), b = images.b->GetBounds();
    const auto size = [](const zel::Rect& r) { return std::to_string(r.width) + "x" + std::to_string(r.height); };
    if (a.width != b.width || a.height != b.height) {
        error = InputName(images.pathA) + " is " + size(a) + " and " + InputName(images.pathB) + " is " + size(b) +
                ": only images of one size can be compared";
        return false;
    }
    const zel::ColorSpace spaceA = images.a->GetColorSpace(), spaceB = images.b->GetColorSpace();
    if (!CSC::AreColorSpacesEquivalent(spaceA, spaceB, zel::kPixelFormat_Any, zel::kPixelFormat_Any,
                                       zel::kMatchColorSpace_All)) {
        error = InputName(images.pathA) + " (" + DescribeColorSpace(spaceA) + ") and " + InputName(images.pathB) +
                " (" + DescribeColorSpace(spaceB) +
                ") are in colour spaces that are not equivalent; --from SPACE measures "
                "both in one";
        return false;
    }
    images.width = unsigned(a.width);
    images.height = unsigned(a.height);
    return true;
}

JSONObject Report(const Images& images, const Measurement& measurement, const TestPoints& points,
                  const std::vector<float>& deltas, const DeltaStatistics& statistics, const std::string* map,
                  bool listPoints) {
    JSONObject report;
    report.Add("a", images.pathA).Add("b", images.pathB).Add("white", std::size_t(measurement.whiteLuminance));
    if (listPoints) {
        std::vector<JSONObject> list;
        for (std::size_t i = 0; i < points.size(); ++i)
            list.push_back(JSONObject()
                               .Add("x", std::size_t(points.x[i]))
                               .Add("y", std::size_t(points.y[i]))
                               .Add("delta_itp", double(deltas[i])));
        report.Add("points", list);
    }
    const std::size_t at = statistics.maximumIndex;
    report.Add("count", statistics.count)
        .Add("mean", statistics.mean)
        .Add("standard_deviation", statistics.standardDeviation)
        .Add("percentile_95", statistics.percentile95)
        .Add("percentile_99", statistics.percentile99)
        .Add("maximum", JSONObject()
                            .Add("delta_itp", statistics.maximum)
                            .Add("x", std::size_t(points.x[at]))
                            .Add("y", std::size_t(points.y[at])))
        .Add("share_at_or_above_1", statistics.shareNoticeable);
    if (map) report.Add("map", *map);
    return report;
}

void PrintReport(const Images& images, const TestPoints& points, const std::vector<float>& deltas,
                 const DeltaStatistics& statistics, const std::string* map, double mapMaximum, bool listPoints) {
    if (listPoints)
        for (std::size_t i = 0; i < points.size(); ++i) std::printf("%s %.4f\n", points.Name(i).c_str(), deltas[i]);
    std::printf("Delta E ITP (ITU-R BT.2124) of %s against %s, %zu %s\n", Printable(InputName(images.pathB)).c_str(),
                Printable(InputName(images.pathA)).c_str(), statistics.count, listPoints ? "points" : "pixels");
    std::printf("  mean                %.4f\n", statistics.mean);
    std::printf("  standard deviation  %.4f\n", statistics.standardDeviation);
    std::printf("  95th percentile     %.4f\n", statistics.percentile95);
    std::printf("  99th percentile     %.4f\n", statistics.percentile99);
    std::printf("  maximum             %.4f at %s\n", statistics.maximum, points.Name(statistics.maximumIndex).c_str());
    std::printf("  at or above 1       %.2f %% (1 is a just noticeable difference)\n",
                100 * statistics.shareNoticeable);
    if (map)
        std::printf("  heat map            %s (%s, 0 to %g)\n", Printable(*map).c_str(), kHeatMapRampName, mapMaximum);
}

// A number option: above 0 when strictly, else 0 or more.
double Threshold(const Arguments& arguments, const char* option, double fallback, bool strictly) {
    const double value = arguments.Number(option, float(fallback));
    if (strictly ? !(value > 0) : !(value >= 0))
        throw UsageError(std::string(option) + (strictly ? " needs a number above 0" : " needs a number of 0 or more"));
    return value;
}

int RunDeltaITP(const Arguments& arguments) {
    if (arguments.Positionals().size() != 2) throw UsageError("delta-itp needs two images, A.png B.png");
    if (arguments.Positionals()[0] == kStandardStreamPath && arguments.Positionals()[1] == kStandardStreamPath)
        throw UsageError("only one of A.png and B.png can be - (stdin)");
    const std::string* pointsText = arguments.Value("--points");
    const std::string* map = arguments.Value("--map");
    if (pointsText && map) throw UsageError("--map shows every pixel, so it does not go with --points");
    const double mapMaximum = Threshold(arguments, "--max", kDefaultHeatMapMaximum, true);
    const bool failAbove = arguments.Has("--fail-above");
    const double limit = failAbove ? Threshold(arguments, "--fail-above", 0, false) : 0;
    TestPoints points;
    std::string error;
    if (pointsText && !ParseTestPoints(*pointsText, points, error)) throw UsageError(error);
    Measurement measurement;
    if (!MeasurementFromArguments(arguments, measurement, error)) return Fail(error);

    Images images;
    if (!ReadImages(arguments, measurement, images, error)) return Fail(error);
    if (!pointsText) points = EveryPixel(images.width, images.height);
    if (!TestPointsInside(points, images.width, images.height, error))
        return Fail(InputName(images.pathA) + ": " + error);

    const std::vector<float> deltas = ColorAccuracy().DeltaITP(images.a, images.b, points, measurement.whiteLuminance);
    if (deltas.size() != points.size())
        return Fail("the Delta E ITP measurement of " + InputName(images.pathA) + " and " + InputName(images.pathB) +
                    " gave no values (are both scene or both display referred?)");
    for (std::size_t i = 0; i < deltas.size(); ++i)
        if (!std::isfinite(deltas[i])) return Fail("the Delta E ITP at " + points.Name(i) + " is not finite");
    const DeltaStatistics statistics = Summarize(deltas);

    if (map) {
        const Frame heatMap = MakeHeatMap(deltas, int(images.width), int(images.height), mapMaximum);
        if (heatMap.empty()) return Fail("cannot make the heat map " + *map);
        if (!WriteImage(*map, heatMap, error)) return Fail(error);
    }
    const bool listPoints = pointsText != nullptr;
    if (arguments.Has("--json")) {
        std::printf("%s\n", Report(images, measurement, points, deltas, statistics, map, listPoints).Text().c_str());
    } else {
        PrintReport(images, points, deltas, statistics, map, mapMaximum, listPoints);
    }
    if (failAbove && statistics.maximum > limit) {
        std::fflush(stdout);
        std::fprintf(stderr, "csc: the maximum Delta E ITP %.4f at %s is above %g\n", statistics.maximum,
                     points.Name(statistics.maximumIndex).c_str(), limit);
        return kExitAboveThreshold;
    }
    return 0;
}

}  // namespace

const Command kDeltaITPCommand = {
    "delta-itp",
    "delta-itp A.png B.png [--from SPACE] [--white N] [--scene] [--points \"X,Y ...\"]\n"
    "            [--map OUT.png] [--max D] [--fail-above D] [--json]",
    "      Delta E ITP (ITU-R BT.2124; 1 is a just noticeable difference) of B against A, measured\n"
    "      by the \"ColorAccuracy\" script class: mean, standard deviation, 95th and 99th percentile\n"
    "      (nearest rank), maximum with its position and the share of pixels at or above 1, over\n"
    "      every pixel or at the --points (each listed too). The images must be of one size and in\n"
    "      equivalent colour spaces (--from gives both one). --map writes a heat map PNG: each\n"
    "      pixel's value on the cubehelix colour ramp (D. A. Green 2011: black at 0, through blue,\n"
    "      green and pink, to white at --max, default 5, and above; its brightness rises with the\n"
    "      value), with a legend strip along the bottom. --json prints one JSON object instead of\n"
    "      the table. --fail-above D exits with 3 when the maximum is above D. One of A and B may be\n"
    "      - (stdin)\n",
    true,
    Options(kDeltaITPOptions),
    RunDeltaITP,
};
