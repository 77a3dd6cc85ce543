/*
 * Turns the argument list into a CliArguments, or into the first reason it is refused.
 * ParseCliArguments walks the list and hands what looks like an option to ReadOption, which looks
 * its name up in two tables: flags that set a bool, and valued options whose Setter checks the
 * text and stores it in an optional. Refusals travel back as text, an empty string meaning
 * success. A Setter touches one field only, so options may come in any order and the last of a
 * repeated one wins.
 */
#include "cli_arguments.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <functional>
#include <map>
#include <optional>
#include <utility>

namespace {

// Succeeds only when the whole text is one decimal number that fits an int: from_chars stops at
// the first character it cannot use, so "12x" leaves p short of end, and too large a number sets
// ec. A leading minus is read, a plus or a space is not.
bool ParseInt(const std::string& text, int& out) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && p == end && !text.empty();
}

// Works byte by byte; the cast is needed because toupper is undefined for negative values, which a
// plain char can hold in UTF-8 text.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool ParseColour(const std::string& text, unsigned& out) {
  std::string hex = text.size() == 7 && text[0] == '#' ? text.substr(1) : text;
  if (hex.size() != 6 ||
      !std::all_of(hex.begin(), hex.end(), [](unsigned char c) { return std::isxdigit(c); }))
    return false;
  // Six checked hex digits can neither make stoul throw nor overflow. The outer bytes then change
  // places: FF8000 becomes 0x0080FF.
  const unsigned rgb = static_cast<unsigned>(std::stoul(hex, nullptr, 16));
  // RRGGBB on the command line, 0x00BBGGRR inside.
  out = ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
  return true;
}

// An option with a value: sets its field and returns an empty text, or
// returns why the value is refused.
using Setter =
    std::function<std::string(CliArguments& a, const std::string& name, const std::string& value)>;

// Builds a Setter for a number from lo to hi, both included. It captures a pointer to the member,
// not an object, so it serves whichever CliArguments it is called with. A refused value leaves the
// field as it was.
Setter IntIn(std::optional<int> CliArguments::*field, int lo, int hi) {
  return [field, lo, hi](CliArguments& a, const std::string& name, const std::string& v) {
    int n = 0;
    if (!ParseInt(v, n)) return name + " needs a whole number, not \"" + v + "\"";
    if (n < lo || n > hi)
      return name + " must be between " + std::to_string(lo) + " and " + std::to_string(hi);
    a.*field = n;
    return std::string();
  };
}

// Accepts every text, the empty one too: --prefix= stores an empty string, which differs from the
// empty optional of an option not given.
Setter Text(std::optional<std::string> CliArguments::*field) {
  return [field](CliArguments& a, const std::string&, const std::string& v) {
    a.*field = v;
    return std::string();
  };
}

// A value that must be one of the names of a table; what is refused is
// reported with the names in their usual order (choices).
template <class T>
Setter OneOf(std::optional<T> CliArguments::*field, std::map<std::string, T> names,
             const char* what, const char* choices) {
  // The table moves into the lambda, but what and choices stay bare pointers, so callers must pass
  // strings that live as long as the Setter, as the literals below do. The lookup is
  // case-sensitive.
  return [field, names = std::move(names), what, choices](CliArguments& a, const std::string&,
                                                          const std::string& v) {
    const auto found = names.find(v);
    if (found == names.end())
      return "unknown " + std::string(what) + " \"" + v + "\" (" + choices + ")";
    a.*field = found->second;
    return std::string();
  };
}

// "keep" or a format item of the window ("JPG", ...), in any case.
std::string SetFormat(CliArguments& a, const std::string&, const std::string& v) {
  const std::string f = Upper(v);
  if (f == "KEEP") {
    // Stored as a present but empty text, so that an explicit keep can still override a saved
    // format.
    a.format = "";
    return {};
  }
  // Item 0 is passed over, as keep was dealt with above. The upper-case form is stored, so jpg
  // becomes JPG, which ApplyArguments later compares exactly.
  for (size_t i = 1; i < kOutputFormatItems.size(); ++i) {
    if (f == kOutputFormatItems[i]) {
      a.format = f;
      return {};
    }
  }
  return "unknown format \"" + v + "\" (keep, JPG, BMP, PCX, GIF, PNG, TIF, WEBP or AVIF)";
}

std::string SetShard(CliArguments& a, const std::string& name, const std::string& v) {
  a.shard = ParseShard(v);
  if (!a.shard) return name + " needs K/N with 1 <= K <= N, not \"" + v + "\"";
  return {};
}

std::string SetStampColour(CliArguments& a, const std::string& name, const std::string& v) {
  unsigned c = 0;
  if (!ParseColour(v, c)) return name + " needs RRGGBB, not \"" + v + "\"";
  a.stampColor = c;
  return {};
}

// Options without a value.
const std::map<std::string, bool CliArguments::*>& Flags() {
  static const std::map<std::string, bool CliArguments::*> flags = {
      {"--rename", &CliArguments::rename},
      {"--sharpen", &CliArguments::sharpen},
      {"--no-enlarge", &CliArguments::noEnlarge},
      {"--stamp-bold", &CliArguments::stampBold},
      {"--stamp-italic", &CliArguments::stampItalic},
      {"--recursive", &CliArguments::recursive},
      {"--keep-dates", &CliArguments::keepDates},
      {"--quiet", &CliArguments::quiet},
      {"--verbose", &CliArguments::verbose},
      {"--settings", &CliArguments::useSettings},
      {"--strip-metadata", &CliArguments::stripMetadata},
      {"--no-auto-orient", &CliArguments::noAutoOrient},
      {"--help", &CliArguments::help},
      {"--version", &CliArguments::version}};
  return flags;
}

const std::map<std::string, Setter>& ValuedOptions() {
  using A = CliArguments;
  // The lower bound of --start is a subtraction because 2147483648 does not fit an int, so
  // -2147483648 would have a wider type. Zero passes for --width and --height.
  static const std::map<std::string, Setter> options = {
      {"--format", SetFormat},
      {"--quality", IntIn(&A::quality, 0, 100)},
      {"--out", Text(&A::outDir)},
      {"--prefix", Text(&A::prefix)},
      {"--start", IntIn(&A::startNumber, -2147483647 - 1, 2147483647)},
      {"--suffix", Text(&A::suffix)},
      {"--resize", OneOf<ResizeMode>(&A::resizeMode,
                                     {{"fit", ResizeMode::FitWithin},
                                      {"width", ResizeMode::FitWidth},
                                      {"height", ResizeMode::FitHeight},
                                      {"exact", ResizeMode::IgnoreRatio}},
                                     "resize mode", "fit, width, height or exact")},
      {"--width", IntIn(&A::width, 0, 2147483647)},
      {"--height", IntIn(&A::height, 0, 2147483647)},
      {"--rotate",
       OneOf<RotateType>(
           &A::rotateType,
           {{"-90", RotateType::Left90}, {"90", RotateType::Right90}, {"180", RotateType::Turn180}},
           "rotation", "-90, 90 or 180")},
      {"--stamp", Text(&A::stampText)},
      {"--stamp-font", Text(&A::stampFont)},
      {"--stamp-size", IntIn(&A::stampSize, 1, 10000)},
      {"--stamp-color", SetStampColour},
      {"--on-exists", OneOf<OverwritePolicy>(&A::onExists,
                                             {{"ask", OverwritePolicy::Ask},
                                              {"rename", OverwritePolicy::AutoRename},
                                              {"overwrite", OverwritePolicy::Overwrite}},
                                             "policy", "ask, rename or overwrite")},
      {"--jobs", IntIn(&A::jobs, 1, 1024)},
      {"--memory-budget", IntIn(&A::memoryBudgetMiB, 1, 1048576)},
      {"--shard", SetShard},
  };
  return options;
}

// Reads the option at argv[i], "--name", "--name=value" or "--name value"
// (then i moves on to the value); returns why it is refused, or empty.
std::string ReadOption(const std::vector<std::string>& argv, size_t& i, CliArguments& a) {
  const std::string& arg = argv[i];
  // Only the first equals sign splits, so --stamp=a=b gives the value a=b. Without one, eq is npos
  // and substr returns the whole argument as the name.
  const size_t eq = arg.find('=');
  const std::string name = arg.substr(0, eq);
  // A flag counts only without an equals sign; --quiet=1 goes on to the valued options, where it
  // is unknown.
  if (const auto flag = Flags().find(name); flag != Flags().end() && eq == std::string::npos) {
    a.*(flag->second) = true;
    return {};
  }
  const auto option = ValuedOptions().find(name);
  if (option == ValuedOptions().end()) return "unknown option " + name;
  if (eq != std::string::npos) return option->second(a, name, arg.substr(eq + 1));
  if (i + 1 >= argv.size()) return name + " needs a value";
  // The next argument is taken as it is, even if it begins with a dash, which lets --rotate -90
  // work. Advancing i keeps the caller's loop from reading the value again as an argument of its
  // own.
  return option->second(a, name, argv[++i]);
}

}  // namespace

// The text is written by hand, not made from the tables: a new option, range or default has to be
// entered here as well.
std::string CliUsage() {
  return R"(usage: quorvane-cli [options] FILE|FOLDER ...
  --format keep|JPG|BMP|PCX|GIF|PNG|TIF|WEBP|AVIF
                       output format (case-insensitive), default keep
  --quality N          JPEG, WebP and AVIF quality 0..100, default 95
  --out DIR            destination folder, created when missing; default: each source's own
                       folder
  --rename             rename with --prefix P (default "pic"), --start N (default 1), --suffix S
  --resize MODE        fit | width | height | exact, with --width W and --height H (defaults 800, 600)
  --sharpen            sharpen after resizing (only with --resize)
  --no-enlarge         do not enlarge (only with --resize)
  --rotate ANGLE       -90 | 90 | 180
  --stamp TEXT         watermark text, with --stamp-font FAMILY, --stamp-size PX (character height),
                       --stamp-color RRGGBB, --stamp-bold, --stamp-italic
  --strip-metadata     leave EXIF, IPTC and XMP out of the outputs (the colour profile stays)
  --no-auto-orient     keep photos as stored instead of turning them upright by their
                       orientation tag (the tag then stays in the outputs)
  --on-exists POLICY   ask | rename | overwrite; default ask on a terminal, rename otherwise
  --recursive          descend into folders given as arguments (image files by their endings);
                       with --out, each folder's tree is mirrored there under the folder's name
  --keep-dates         give each output the modification time of its source
  --shard K/N          convert only the K-th of N parts of the file list, with the names and
                       running numbers of the whole run (N machines, one part each)
  --jobs N             parallel conversions (default: all cores)
  --memory-budget MIB  memory the images in progress may take at once (default: a quarter of
                       the memory, at most 1024); a larger image is converted alone
  --quiet              no log on standard output; errors still go to standard error
  --verbose            after each written file, what was carried, patched or dropped of its
                       source's metadata (EXIF, maker note, XMP, IPTC, ...)
  --settings           start from the options the window saved at its last Start
  --version, --help
  --                   end of options: every later argument is a file or folder
)";
}

CliParseResult ParseCliArguments(const std::vector<std::string>& argv) {
  CliParseResult result;
  CliArguments& a = result.args;
  bool optionsEnded = false;
  for (size_t i = 0; i < argv.size(); ++i) {
    const std::string& arg = argv[i];
    // A lone dash and an empty argument are shorter than two characters and count as inputs.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      a.inputs.push_back(arg);
    } else if (arg == "--") {
      // Only a -- in option position arrives here; in --out -- it has already been taken as the
      // value of --out.
      optionsEnded = true;
    } else if (std::string why = ReadOption(argv, i, a); !why.empty()) {
      result.error = std::move(why);
      return result;
    }
  }
  // Checked after the loop so that --help and --version are accepted without inputs wherever they
  // stand.
  if (!a.help && !a.version && a.inputs.empty()) {
    result.error = "no FILE or FOLDER given";
    return result;
  }
  result.ok = true;
  return result;
}
