/*
 * Feeds argument lists to ParseCliArguments and checks the parsed values or the exact error text.
 * One long command line covers the options together, and further tests cover options left out, the
 * "--" marker and refused input. A result carries ok, error and args; args is worth reading only
 * when ok is true, which is why the tests assert that first.
 */
#include <gtest/gtest.h>

#include "cli_arguments.h"

namespace {
CliParseResult Parse(const std::vector<std::string>& args) { return ParseCliArguments(args); }
}  // namespace

TEST(CliArguments, ReadsEveryOption) {
  // Mixes both ways of giving a value, "--quality=80" and "--format jpg". The "-90" after --rotate
  // is taken as that option's value although it begins with a dash, and the two words left at the
  // end become the inputs.
  const CliParseResult r = Parse({"--format",
                                  "jpg",
                                  "--quality=80",
                                  "--out",
                                  "/o",
                                  "--rename",
                                  "--prefix",
                                  "p_",
                                  "--start",
                                  "7",
                                  "--suffix",
                                  "_s",
                                  "--resize",
                                  "height",
                                  "--width",
                                  "10",
                                  "--height",
                                  "20",
                                  "--sharpen",
                                  "--no-enlarge",
                                  "--rotate",
                                  "-90",
                                  "--stamp",
                                  "水印",
                                  "--stamp-font",
                                  "Noto Sans",
                                  "--stamp-size",
                                  "24",
                                  "--stamp-color",
                                  "FF8000",
                                  "--stamp-bold",
                                  "--stamp-italic",
                                  "--on-exists",
                                  "overwrite",
                                  "--recursive",
                                  "--jobs",
                                  "3",
                                  "--memory-budget",
                                  "64",
                                  "--quiet",
                                  "--verbose",
                                  "--settings",
                                  "--strip-metadata",
                                  "--no-auto-orient",
                                  "--keep-dates",
                                  "--shard",
                                  "2/5",
                                  "a.png",
                                  "dir"});
  ASSERT_TRUE(r.ok) << r.error;
  const CliArguments& a = r.args;
  // The format name is accepted in any case and kept in capitals.
  EXPECT_EQ(a.format, "JPG");
  EXPECT_EQ(a.quality, 80);
  EXPECT_EQ(a.outDir, "/o");
  EXPECT_TRUE(a.rename);
  EXPECT_EQ(a.prefix, "p_");
  EXPECT_EQ(a.startNumber, 7);
  EXPECT_EQ(a.suffix, "_s");
  EXPECT_EQ(a.resizeMode, ResizeMode::FitHeight);
  EXPECT_EQ(a.width, 10);
  EXPECT_EQ(a.height, 20);
  EXPECT_TRUE(a.sharpen && a.noEnlarge && a.stampBold && a.stampItalic && a.recursive && a.quiet &&
              a.verbose);
  EXPECT_TRUE(a.useSettings);
  EXPECT_TRUE(a.stripMetadata && a.noAutoOrient && a.keepDates);
  ASSERT_TRUE(a.shard);
  EXPECT_EQ(a.shard->index, 2);
  EXPECT_EQ(a.shard->count, 5);
  EXPECT_EQ(a.rotateType, RotateType::Left90);
  EXPECT_EQ(a.stampText, "水印");
  EXPECT_EQ(a.stampFont, "Noto Sans");
  EXPECT_EQ(a.stampSize, 24);
  // FF8000 is red FF, green 80, blue 00; with blue and red swapped it becomes 00 80 FF.
  EXPECT_EQ(a.stampColor, 0x0080FFu);  // RRGGBB in, 0x00BBGGRR kept
  EXPECT_EQ(a.onExists, OverwritePolicy::Overwrite);
  EXPECT_EQ(a.jobs, 3);
  EXPECT_EQ(a.memoryBudgetMiB, 64);
  EXPECT_EQ(a.inputs, (std::vector<std::string>{"a.png", "dir"}));
}

// Options not given stay unset instead of taking a default value, so code using the result can
// tell "not given" from a chosen value.
TEST(CliArguments, DefaultsStayUnset) {
  const CliParseResult r = Parse({"x.jpg"});
  ASSERT_TRUE(r.ok);
  EXPECT_FALSE(r.args.format || r.args.quality || r.args.outDir || r.args.onExists || r.args.jobs);
  EXPECT_FALSE(r.args.stripMetadata || r.args.noAutoOrient || r.args.keepDates || r.args.shard);
  // KEEP still sets the format: an unset optional would compare unequal to any string.
  EXPECT_EQ(Parse({"--format", "KEEP", "x"}).args.format, "");
}

// Whatever follows "--" is a file name, even "--format", so the format stays unset. It is the way
// to name a file that begins with a dash.
TEST(CliArguments, DoubleDashEndsTheOptions) {
  const CliParseResult r = Parse({"--quiet", "--", "-dash.jpg", "--format", "-"});
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.args.inputs, (std::vector<std::string>{"-dash.jpg", "--format", "-"}));
  EXPECT_FALSE(r.args.format);
}

TEST(CliArguments, UsageErrorsSayWhatIsWrong) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  // A value is taken before it is judged, so "-1" after --quality is a range error, not an unknown
  // option. Numbers must be whole from end to end, which is why "12a" is refused rather than read
  // as 12. A switch such as --quiet takes no value, and the message for "--quiet=1" names only the
  // part before the equals sign.
  const Case cases[] = {
      {{"--bogus", "a"}, "unknown option --bogus"},
      {{"-photo.jpg"}, "unknown option -photo.jpg"},
      {{"--quality", "101", "a"}, "--quality must be between 0 and 100"},
      {{"--quality", "-1", "a"}, "--quality must be between 0 and 100"},
      {{"--quality", "12a", "a"}, "--quality needs a whole number, not \"12a\""},
      {{"--width", "", "a"}, "--width needs a whole number, not \"\""},
      {{"--format", "heic", "a"},
       "unknown format \"heic\" (keep, JPG, BMP, PCX, GIF, PNG, TIF, WEBP or AVIF)"},
      {{"--resize", "huge", "a"}, "unknown resize mode \"huge\" (fit, width, height or exact)"},
      {{"--rotate", "45", "a"}, "unknown rotation \"45\" (-90, 90 or 180)"},
      {{"--stamp-color", "red", "a"}, "--stamp-color needs RRGGBB, not \"red\""},
      {{"--on-exists", "skip", "a"}, "unknown policy \"skip\" (ask, rename or overwrite)"},
      {{"--jobs", "0", "a"}, "--jobs must be between 1 and 1024"},
      {{"--memory-budget", "0", "a"}, "--memory-budget must be between 1 and 1048576"},
      {{"a", "--out"}, "--out needs a value"},
      {{"--quiet"}, "no FILE or FOLDER given"},
      {{"--quiet=1", "a"}, "unknown option --quiet"},
      {{"--shard", "0/3", "a"}, "--shard needs K/N with 1 <= K <= N, not \"0/3\""},
      {{"--shard=4/3", "a"}, "--shard needs K/N with 1 <= K <= N, not \"4/3\""},
      {{"--shard", "a/b", "a"}, "--shard needs K/N with 1 <= K <= N, not \"a/b\""},
  };
  for (const Case& c : cases) {
    const CliParseResult r = Parse(c.args);
    EXPECT_FALSE(r.ok) << c.error;
    // The whole message is compared, so rewording an error or adding a format to its list means
    // changing the table too.
    EXPECT_EQ(r.error, c.error);
  }
  // Every other spelling of a part is refused too.
  for (const char* shard : {"3", "1/0", "/3", "1/", "1/3/4", "-1/3", "+1/3", " 1/3", "1/3 ",
                            "1.0/3", "99999999999/99999999999"})
    EXPECT_FALSE(Parse({"--shard", shard, "a"}).ok) << shard;
  // K counts from 1, so the last part of three is 3/3, while 4/3 and 0/3 above fall outside.
  EXPECT_TRUE(Parse({"--shard", "3/3", "a"}).ok);
  // Help and version are accepted without any input, unlike the lone "--quiet" in the table.
  EXPECT_TRUE(Parse({"--help"}).ok);
  EXPECT_TRUE(Parse({"--version"}).ok);
}
