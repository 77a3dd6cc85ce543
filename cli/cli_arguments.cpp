#include "cli_arguments.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <functional>
#include <map>

namespace {

bool ParseInt(const std::string& text, int& out) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && p == end && !text.empty();
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool ParseColour(const std::string& text, unsigned& out) {
  std::string hex = text.size() == 7 && text[0] == '#' ? text.substr(1) : text;
  if (hex.size() != 6 ||
      !std::all_of(hex.begin(), hex.end(), [](unsigned char c) { return std::isxdigit(c); }))
    return false;
  const unsigned rgb = static_cast<unsigned>(std::stoul(hex, nullptr, 16));
  // RRGGBB on the command line, 0x00BBGGRR inside.
  out = ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
  return true;
}

}  // namespace

std::string CliUsage() {
  return R"(usage: quorvane-cli [options] FILE|FOLDER ...
  --format keep|JPG|BMP|PCX|GIF|PNG|TIF   output format (case-insensitive), default keep
  --quality N          JPEG quality 0..100, default 95
  --out DIR            destination folder, default: each source's own folder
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
  --recursive          descend into folders given as arguments (image files by their endings)
  --jobs N             parallel conversions (default: all cores)
  --quiet              no log on standard output; errors still go to standard error
  --settings           start from the options the window saved at its last Start
  --version, --help
  --                   end of options: every later argument is a file or folder
)";
}

CliParseResult ParseCliArguments(const std::vector<std::string>& argv) {
  CliParseResult result;
  CliArguments& a = result.args;
  auto fail = [&](std::string why) {
    result.ok = false;
    result.error = std::move(why);
    return result;
  };

  using Flag = bool CliArguments::*;
  const std::map<std::string, Flag> flags = {{"--rename", &CliArguments::rename},
                                             {"--sharpen", &CliArguments::sharpen},
                                             {"--no-enlarge", &CliArguments::noEnlarge},
                                             {"--stamp-bold", &CliArguments::stampBold},
                                             {"--stamp-italic", &CliArguments::stampItalic},
                                             {"--recursive", &CliArguments::recursive},
                                             {"--quiet", &CliArguments::quiet},
                                             {"--settings", &CliArguments::useSettings},
                                             {"--strip-metadata", &CliArguments::stripMetadata},
                                             {"--no-auto-orient", &CliArguments::noAutoOrient},
                                             {"--help", &CliArguments::help},
                                             {"--version", &CliArguments::version}};

  // Options with a value: each returns an error text, or empty on success.
  using Setter = std::function<std::string(const std::string&)>;
  auto intIn = [](std::optional<int>& field, int lo, int hi, const char* what) -> Setter {
    return [&field, lo, hi, what](const std::string& v) -> std::string {
      int n = 0;
      if (!ParseInt(v, n)) return std::string(what) + " needs a whole number, not \"" + v + "\"";
      if (n < lo || n > hi)
        return std::string(what) + " must be between " + std::to_string(lo) + " and " +
               std::to_string(hi);
      field = n;
      return {};
    };
  };
  auto text = [](std::optional<std::string>& field) -> Setter {
    return [&field](const std::string& v) {
      field = v;
      return std::string();
    };
  };
  const std::map<std::string, Setter> valued = {
      {"--format",
       [&](const std::string& v) -> std::string {
         const std::string f = Upper(v);
         if (f == "KEEP") {
           a.format = "";
           return {};
         }
         for (const char* known : {"JPG", "BMP", "PCX", "GIF", "PNG", "TIF"})
           if (f == known) {
             a.format = f;
             return {};
           }
         return "unknown format \"" + v + "\" (keep, JPG, BMP, PCX, GIF, PNG or TIF)";
       }},
      {"--quality", intIn(a.quality, 0, 100, "--quality")},
      {"--out", text(a.outDir)},
      {"--prefix", text(a.prefix)},
      {"--start", intIn(a.startNumber, -2147483647 - 1, 2147483647, "--start")},
      {"--suffix", text(a.suffix)},
      {"--resize",
       [&](const std::string& v) -> std::string {
         const std::map<std::string, ResizeMode> modes = {{"fit", ResizeMode::FitWithin},
                                                          {"width", ResizeMode::FitWidth},
                                                          {"height", ResizeMode::FitHeight},
                                                          {"exact", ResizeMode::IgnoreRatio}};
         const auto m = modes.find(v);
         if (m == modes.end())
           return "unknown resize mode \"" + v + "\" (fit, width, height or exact)";
         a.resizeMode = m->second;
         return {};
       }},
      {"--width", intIn(a.width, 0, 2147483647, "--width")},
      {"--height", intIn(a.height, 0, 2147483647, "--height")},
      {"--rotate",
       [&](const std::string& v) -> std::string {
         const std::map<std::string, RotateType> angles = {{"-90", RotateType::Left90},
                                                           {"90", RotateType::Right90},
                                                           {"180", RotateType::Turn180}};
         const auto r = angles.find(v);
         if (r == angles.end()) return "unknown rotation \"" + v + "\" (-90, 90 or 180)";
         a.rotateType = r->second;
         return {};
       }},
      {"--stamp", text(a.stampText)},
      {"--stamp-font", text(a.stampFont)},
      {"--stamp-size", intIn(a.stampSize, 1, 10000, "--stamp-size")},
      {"--stamp-color",
       [&](const std::string& v) -> std::string {
         unsigned c = 0;
         if (!ParseColour(v, c)) return "--stamp-color needs RRGGBB, not \"" + v + "\"";
         a.stampColor = c;
         return {};
       }},
      {"--on-exists",
       [&](const std::string& v) -> std::string {
         if (v == "ask")
           a.onExists = OverwritePolicy::Ask;
         else if (v == "rename")
           a.onExists = OverwritePolicy::AutoRename;
         else if (v == "overwrite")
           a.onExists = OverwritePolicy::Overwrite;
         else
           return "unknown policy \"" + v + "\" (ask, rename or overwrite)";
         return {};
       }},
      {"--jobs", intIn(a.jobs, 1, 1024, "--jobs")},
  };

  bool optionsEnded = false;
  for (size_t i = 0; i < argv.size(); ++i) {
    const std::string& arg = argv[i];
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      a.inputs.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // "--name=value" is accepted as well as "--name value".
    const size_t eq = arg.find('=');
    const std::string name = arg.substr(0, eq);
    if (const auto f = flags.find(name); f != flags.end() && eq == std::string::npos) {
      a.*(f->second) = true;
      continue;
    }
    const auto v = valued.find(name);
    if (v == valued.end()) return fail("unknown option " + name);
    std::string value;
    if (eq != std::string::npos) {
      value = arg.substr(eq + 1);
    } else {
      if (i + 1 >= argv.size()) return fail(name + " needs a value");
      value = argv[++i];
    }
    if (std::string why = v->second(value); !why.empty()) return fail(why);
  }
  if (!a.help && !a.version && a.inputs.empty()) return fail("no FILE or FOLDER given");
  result.ok = true;
  return result;
}
