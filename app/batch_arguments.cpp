#include "app/batch_arguments.h"

#include <array>
#include <string_view>

#include "app/shared_options.h"
#include "platform/folders.h"

namespace {

// What the command line has said so far: the request, and what only the checks after the last
// argument read.
struct BatchParse {
    BatchRequest request;
    std::size_t argumentCount = 0;
    bool optionsEnded = false;  // after "--" every argument is a job
    bool answered = false;      // --help or --version: the rest is not read
    std::optional<std::string> newJob, classicJob, masksFolder;
    std::optional<JobShape> shape;
    std::vector<std::string> given;  // the arguments that are no option, in order
};

// An option of the command line: its name, whether it takes the argument after it as its value
// (whatever that argument looks like; "" when there is none), and what it sets from that value.
// `set` is given the option's name for its messages and gives the problem, empty when there is
// none; each option checks its own repetition, in the order its messages have always come.
struct BatchOption {
    std::string_view name;
    bool takesValue;
    std::string (*set)(BatchParse& parse, std::string_view name, const std::string& value);
};

std::string twice(std::string_view name)
{
    return std::string(name) + " given twice";
}

// A flag: set once.
std::string setFlag(bool& flag, std::string_view name)
{
    if (flag) return twice(name);
    flag = true;
    return "";
}

// A path after its option: given once, not empty.
std::string setPath(std::optional<std::string>& path, const std::string& value, std::string_view name, const char* needs)
{
    if (path) return twice(name);
    if (value.empty()) return std::string(name) + " needs " + needs;
    path = value;
    return "";
}

// --help and --version: alone on the command line, or a usage error.
std::string answer(BatchParse& parse, BatchRequest::Kind kind, std::string_view name)
{
    if (parse.argumentCount != 1) return std::string(name) + " takes nothing else";
    parse.request.kind = kind;
    parse.answered = true;
    return "";
}

// The preview picture's format by the ending of its file name, in any case: ".png" or ".bmp".
std::optional<ImageFormat> formatByName(const std::string& path)
{
    std::string ending = path.size() >= 4 ? path.substr(path.size() - 4) : "";
    for (char& c : ending)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (ending == ".png") return ImageFormat::png;
    if (ending == ".bmp") return ImageFormat::bmp;
    return std::nullopt;
}

const std::array<BatchOption, 14> kBatchOptions = {{
    {"--help", false,
     [](BatchParse& p, std::string_view name, const std::string&) { return answer(p, BatchRequest::Kind::help, name); }},
    {"--version", false,
     [](BatchParse& p, std::string_view name, const std::string&) { return answer(p, BatchRequest::Kind::version, name); }},
    {"--preview", true,
     [](BatchParse& p, std::string_view name, const std::string& value) -> std::string {
         // A missing file is named before a second --preview.
         if (value.empty()) return "--preview needs a file";
         if (!p.request.previewPath.empty()) return twice(name);
         const std::optional<ImageFormat> format = formatByName(value);
         if (!format) return "--preview needs a file name that ends with .png or .bmp";
         p.request.previewPath = value;
         p.request.previewFormat = *format;
         return "";
     }},
    {"--format", true,
     [](BatchParse& p, std::string_view name, const std::string& value) -> std::string {
         if (p.request.format) return twice(name);
         if (value != "png" && value != "bmp") return "--format needs png or bmp";
         p.request.format = value == "png" ? ImageFormat::png : ImageFormat::bmp;
         return "";
     }},
    {"--check", false, [](BatchParse& p, std::string_view name, const std::string&) { return setFlag(p.request.check, name); }},
    {"--tiled", false, [](BatchParse& p, std::string_view name, const std::string&) { return setFlag(p.request.tiled, name); }},
    {"--cells", false, [](BatchParse& p, std::string_view name, const std::string&) { return setFlag(p.request.cells, name); }},
    {"--godot", false, [](BatchParse& p, std::string_view name, const std::string&) { return setFlag(p.request.godot, name); }},
    {kRelativeToJobOption, false,
     [](BatchParse& p, std::string_view name, const std::string&) {
         // Read by the rule the desktop program reads it by.
         const OptionRead read = readRelativeToJob(kRelativeToJobOption, p.request.relativeToJob);
         return read == OptionRead::givenTwice ? twice(name) : std::string();
     }},
    {"--new", true,
     [](BatchParse& p, std::string_view name, const std::string& value) { return setPath(p.newJob, value, name, "a job file name"); }},
    {"--shape", true,
     [](BatchParse& p, std::string_view name, const std::string& value) -> std::string {
         if (p.shape) return twice(name);
         if (value != "square" && value != "isometric")
             return std::string("--shape needs square or isometric") + (value.empty() ? "" : ", not '" + value + "'");
         p.shape = value == "square" ? JobShape::square : JobShape::isometric;
         return "";
     }},
    {"--to-toml", true,
     [](BatchParse& p, std::string_view name, const std::string& value) { return setPath(p.classicJob, value, name, "a job file"); }},
    {"--write-masks", true,
     [](BatchParse& p, std::string_view name, const std::string& value) { return setPath(p.masksFolder, value, name, "a folder"); }},
    {"--", false,
     [](BatchParse& p, std::string_view, const std::string&) {
         p.optionsEnded = true;
         return std::string();
     }},
}};

const BatchOption* optionNamed(const std::string& argument)
{
    for (const BatchOption& option : kBatchOptions)
        if (option.name == argument) return &option;
    return nullptr;
}

// The request the options and jobs make together, or the problem with their combination.
std::optional<std::string> combine(BatchParse& parse)
{
    BatchRequest& request = parse.request;
    const std::vector<std::string>& given = parse.given;
    const bool exportOptions = !request.previewPath.empty() || request.tiled || request.godot || request.cells || request.format;
    if (parse.newJob && parse.classicJob) return "--new and --to-toml go one at a time";
    if (parse.shape && !parse.newJob) return "--shape goes with --new only";
    if (parse.masksFolder) {
        if (exportOptions || parse.newJob || parse.classicJob || request.check)
            return "--write-masks takes no --preview, --tiled, --godot, --cells, --format, --check, --new or --to-toml";
        if (given.size() != 1 || given[0].empty()) return "--write-masks takes one job file";
        request.kind = BatchRequest::Kind::writeMasks;
        request.masksFolder = *parse.masksFolder;
        request.jobPaths = given;
        return std::nullopt;
    }
    if (request.check && (exportOptions || parse.newJob || parse.classicJob))
        return "--check takes no --preview, --tiled, --godot, --cells, --format, --new or --to-toml";
    if (parse.newJob) {
        const std::string& newJob = *parse.newJob;
        if (exportOptions) return "--new takes no --preview, --tiled, --godot, --cells or --format";
        if (request.relativeToJob) return "--new takes no --relative-to-job: the new job's paths are its own folder's";
        const std::string name = newJob.substr(FileNameStart(newJob));
        if (!name.ends_with(kTomlJobEnding) || name.size() == std::string_view(kTomlJobEnding).size())
            return "--new needs a job file name that ends with .quilt.toml";
        if (!parse.shape) return "--new needs --shape square or --shape isometric";
        if (given.size() != 2) return "--new needs two tiles, TILE_A and TILE_B";
        if (given[0].empty() || given[1].empty()) return "a tile's name is empty";
        request.kind = BatchRequest::Kind::newJob;
        request.newJob = {.jobPath = newJob, .shape = *parse.shape, .tileAPath = given[0], .tileBPath = given[1]};
        return std::nullopt;
    }
    if (parse.classicJob) {
        if (exportOptions || !given.empty()) return "--to-toml takes one job file and nothing else";
        request.kind = BatchRequest::Kind::toToml;
        request.jobPaths = {*parse.classicJob};
        return std::nullopt;
    }
    for (const std::string& job : given)
        if (job.empty()) return "the job file's name is empty";
    request.jobPaths = given;
    if (request.jobPaths.empty()) return "no job file given";
    if (!request.previewPath.empty() && request.jobPaths.size() > 1) return "--preview takes one job only";
    request.kind = BatchRequest::Kind::run;
    return std::nullopt;
}

BatchRequest usageError(const std::string& problem)
{
    BatchRequest request;
    request.problem = problem;
    return request;
}

}  // namespace

BatchRequest parseBatchArguments(const std::vector<std::string>& arguments)
{
    BatchParse parse;
    parse.argumentCount = arguments.size();
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const BatchOption* option = parse.optionsEnded ? nullptr : optionNamed(argument);
        if (!option) {
            // "-" alone is a job's name; anything else that starts with "-" an option we do not have.
            if (!parse.optionsEnded && argument.size() > 1 && argument[0] == '-') return usageError("unknown option " + argument);
            parse.given.push_back(argument);
            continue;
        }
        const std::string value = option->takesValue && i + 1 < arguments.size() ? arguments[++i] : "";
        if (const std::string problem = option->set(parse, option->name, value); !problem.empty()) return usageError(problem);
        if (parse.answered) return parse.request;
    }
    if (const std::optional<std::string> problem = combine(parse)) return usageError(*problem);
    return parse.request;
}
