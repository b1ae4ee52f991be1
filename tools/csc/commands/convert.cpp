// csc convert: PNG files from one colour space to another.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "VF/VideoFrameManipulators.h"
#include "arguments/arguments.h"
#include "commands/commands.h"
#include "arguments/conversion_arguments.h"
#include "imaging/image_files.h"
#include "output/output.h"

namespace {

namespace fs = std::filesystem;

constexpr Option kConvertOptions[] = {
    {"--to", true}, {"--from", true}, {"--white", true}, {"--quality", true}, {"--out-dir", true},
};

// What every file of one run is converted with.
struct FileConversionSettings {
    zel::ColorSpace from;  // empty: the colour space each file brings
    zel::ColorSpace to;
    zel::ColorManagementSettings settings;
    zel::RenderQuality quality = zel::kRenderQuality_High;
};

// The input's pixels copied, with colour conversion, into a frame of the destination colour space
// in the input's own 8-bit format, then written. False with error set.
bool ConvertFile(const std::string& in, const std::string& out, const FileConversionSettings& request,
                 std::string& error) {
    Frame source;
    if (!ReadImage(in, request.from, source, error)) return false;
    const zel::Rect bounds = source->GetBounds();
    const zel::PixelFormat format = source->GetPixelType();
    Frame destination;
    const int created = VF::CreateVideoFrame(destination, format, bounds.width, bounds.height,
                                             source->GetPixelAspectRatio(), request.to, false, false);
    if (created != 0 || destination.empty()) {
        error = in + ": cannot make a frame for the result: " + Explained(created);
        return false;
    }
    destination->SetFieldType(zel::kFieldType_Progressive);
    const int copied = VF::VideoFrameManipulators::CopyFrame(source, destination, request.quality, request.settings);
    if (copied < 0) {
        error = in + ": conversion from " + DescribeColorSpace(source->GetColorSpace()) + " to " +
                DescribeColorSpace(request.to) + " failed: " + Explained(copied);
        return false;
    }
    // A copy through a conversion may hand back another frame; it must still be the one asked for.
    const zel::Rect result = destination->GetBounds();
    if (destination->GetPixelType() != format || result.width != bounds.width || result.height != bounds.height) {
        error = in + ": the conversion gave no frame of the input's size and format";
        return false;
    }
    return WriteImage(out, destination, error);
}

// "[3/10] name" on stderr, rewritten in place; only on a terminal, where it is seen and not logged.
class Progress {
public:
    explicit Progress(std::size_t total) : total_(total), enabled_(total > 1 && isatty(STDERR_FILENO)) {}
    ~Progress() { Clear(); }

    void Show(std::size_t done, const std::string& name) {
        if (!enabled_) return;
        std::fprintf(stderr, "\r\033[K[%zu/%zu] %s", done + 1, total_, Printable(name).c_str());
        visible_ = true;
    }
    // Before anything else is written to stderr.
    void Clear() {
        if (visible_) std::fputs("\r\033[K", stderr);
        visible_ = false;
    }

private:
    std::size_t total_;
    bool enabled_;
    bool visible_ = false;
};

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
    for (const std::string& in : files) jobs.push_back({in, (fs::path(*directory) / fs::path(in).filename()).string()});
    return jobs;
}

// With --out-dir an output must not replace its own input, nor the output of an earlier input.
bool SafeToWrite(const Job& job, std::set<std::string>& written, std::string& error) {
    std::error_code ignored;
    if (fs::equivalent(job.in, job.out, ignored)) {
        error = job.in + ": the output " + job.out + " would replace the input itself";
        return false;
    }
    const std::string out = fs::weakly_canonical(job.out, ignored).string();
    if (!written.insert(out.empty() ? job.out : out).second) {
        error = job.in + ": " + job.out + " is the output of an earlier input of the same name";
        return false;
    }
    return true;
}

int RunConvert(const Arguments& arguments) {
    const std::vector<Job> jobs = Jobs(arguments);
    FileConversionSettings request;
    unsigned long quality = zel::kRenderQuality_High;
    if (const std::string* text = arguments.Value("--quality")) {
        if (!ParseWholeNumber(*text, zel::kRenderQuality_Max, quality) || quality < zel::kRenderQuality_Draft)
            throw UsageError("--quality needs a whole number from 1 to 5, not '" + *text + "'");
    }
    request.quality = zel::RenderQuality(quality);
    std::string error;
    if (!SettingsFromArguments(arguments, request.settings, error) ||
        !ParseColorSpaceArgument(arguments.Required("--to"), request.to, error))
        return Fail(error);
    if (const std::string* from = arguments.Value("--from"))
        if (!ParseColorSpaceArgument(*from, request.from, error)) return Fail(error);

    const bool several = arguments.Has("--out-dir");
    if (several) {
        const std::string& directory = *arguments.Value("--out-dir");
        std::error_code code;
        fs::create_directories(directory, code);
        if (code || !fs::is_directory(directory))
            return Fail("cannot use " + directory +
                        " as --out-dir: " + (code ? code.message() : "it is not a directory"));
    }

    std::vector<std::string> failed;
    std::set<std::string> written;
    Progress progress(jobs.size());
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        progress.Show(i, jobs[i].in);
        if ((several && !SafeToWrite(jobs[i], written, error)) ||
            !ConvertFile(jobs[i].in, jobs[i].out, request, error)) {
            progress.Clear();
            Fail(error);
            failed.push_back(jobs[i].in);
        }
    }
    progress.Clear();
    if (failed.empty()) return 0;
    if (jobs.size() > 1) {
        std::string names;
        for (const std::string& name : failed) names += (names.empty() ? "" : ", ") + name;
        Fail(std::to_string(failed.size()) + " of " + std::to_string(jobs.size()) + " files failed: " + names);
    }
    return kExitError;
}

}  // namespace

const Command kConvertCommand = {
    "convert",
    "convert IN.png OUT.png --to SPACE [--from SPACE] [--white N] [--quality N]\n"
    "  csc convert --to SPACE --out-dir DIR [--from SPACE] [--white N] [--quality N] IN.png ...",
    "      converts PNG files into another colour space, 8 bits a sample as they came, alpha kept;\n"
    "      --from replaces the colour space a file brings (its embedded ICC profile, else BT.709);\n"
    "      the output holds no colour-space chunk, so give --from when reading it back. Quality 1-5\n"
    "      (default 4). Each output is written whole under a temporary name, then renamed, so a\n"
    "      failure leaves none behind. With --out-dir each IN goes to DIR under its own name (DIR is\n"
    "      created); a bad file does not stop the others, and the exit status is 1 if any failed\n",
    true,
    Options(kConvertOptions),
    RunConvert,
};
