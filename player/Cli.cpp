/*
 * Turns a command line into one of three actions: play a scene, list the blocks of plug-ins or
 * draw a behaviour graph. HyplayMain hands the line to Command, which binds each command's options
 * to local structs, has Parse fill them, then calls Run, Blocks or DrawGraph. Validators refuse
 * bad texts during the parse. A size or a frame range holds two values in one text, so it stays a
 * string until Run splits it. Mistakes found in the line go to err with kExitBadInput, before a
 * scene is run.
 */
#include "player/Cli.h"

#include <unistd.h>

#include <charconv>
#include <limits>
#include <optional>
#include <sstream>

#include <CLI/CLI.hpp>

#include "hy2/Hy2.h"
#include "player/CataloguePrinter.h"
#include "player/Limits.h"
#include "player/Messages.h"
#include "player/Plugins.h"
#include "player/Runner.h"
#include "player/graph/Graph.h"

namespace {

// "640x360" into width and height, each 1 to kMaxViewportSide; false otherwise.
bool ParseSize(const std::string& text, int& width, int& height) {
  // Splits at the first x, so "640x360x2" leaves "360x2" for the height, which fails because its
  // digits stop before the end.
  const std::size_t x = text.find('x');
  if (x == std::string::npos) return false;
  const auto number = [](std::string_view piece, int& value) {
    // from_chars skips no leading blank or plus sign, and reports a number too large for an int as
    // an error instead of wrapping it.
    const auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    return ec == std::errc() && end == piece.data() + piece.size() && value >= 1 && value <= kMaxViewportSide;
  };
  const std::string_view all(text);
  return number(all.substr(0, x), width) && number(all.substr(x + 1), height);
}

// An empty text where a file name is due is a mistake, not "none".
const CLI::Validator kFileName(
    [](std::string& name) {
      // To CLI11 an empty result means that the text passes; any other result is the error
      // message.
      return name.empty() ? std::string("expected a file name, found an empty text") : std::string();
    },
    "");

// The option's text must be a whole number from low to high; the message names what was given.
CLI::Validator WholeNumber(long long low, long long high) {
  // The bounds are captured by value, since the validator runs during the parse, long after this
  // function has returned.
  return CLI::Validator(
      [low, high](std::string& text) {
        long long value = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        // Comparing end with the text's end refuses trailing characters: "12k" reads as 12 but
        // stops before the k.
        if (ec == std::errc() && end == text.data() + text.size() && value >= low && value <= high)
          return std::string();
        return "expected a whole number from " + std::to_string(low) + " to " + std::to_string(high) + ", found " +
               OneLine(text);
      },
      "");
}

// The option's text must be a number from low to high (NaN is none); the message says what is expected.
CLI::Validator Number(double low, double high, bool aboveLow, const std::string& expected) {
  return CLI::Validator(
      [=](std::string& text) {
        double value = 0.0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        // aboveLow shuts out low itself: with low 0, "0" fails for --gif-fps but passes for
        // --gif-delay. from_chars also reads "nan" and "inf"; NaN fails the comparisons, and
        // infinity lies above any finite high.
        if (ec == std::errc() && end == text.data() + text.size() && (aboveLow ? value > low : value >= low) &&
            value <= high)
          return std::string();
        return "expected " + expected + ", found " + OneLine(text);
      },
      "");
}

// A number of milliseconds a float holds, 0 or more.
CLI::Validator Milliseconds() {
  // The text is read as a double, so 1e39 is still finite here and fails against the float's
  // limit. The message gives that limit rounded.
  return Number(0.0, std::numeric_limits<float>::max(), false, "milliseconds from 0 to 3.4e38");
}

// --frames: a count N, or a range A:B of the frames 0 to N (A included, B
// not); each from 0 to kMaxFrames, A at most B. False for any other text.
bool ParseFrames(const std::string& text, int& first, int& end) {
  const auto number = [](std::string_view piece, int& value) {
    const auto [stop, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    return ec == std::errc() && stop == piece.data() + piece.size() && value >= 0 && value <= kMaxFrames;
  };
  const std::string_view all(text);
  const std::size_t colon = all.find(':');
  if (colon == std::string_view::npos) {
    // A plain count is a range from 0: "48" gives first 0 and end 48.
    first = 0;
    return number(all, end);
  }
  // "24:48" gives 24 and 48, which means frames 24 to 47. "24:24" passes as an empty range; ":48"
  // and "24:" fail because an empty piece holds no number. first may have been written even when
  // the result is false.
  return number(all.substr(0, colon), first) && number(all.substr(colon + 1), end) && first <= end;
}

// A count is checked as any whole number; a range says what a range is.
CLI::Validator FrameCountOrRange() {
  return CLI::Validator(
      [](std::string& text) {
        // Both branches keep to the limits of ParseFrames, which is why Run can parse the same
        // text again without testing the result.
        if (text.find(':') == std::string::npos) return WholeNumber(0, kMaxFrames)(text);
        int first = 0, end = 0;
        if (ParseFrames(text, first, end)) return std::string();
        return "expected a range A:B of frames, A included and B not, 0 <= A <= B <= " + std::to_string(kMaxFrames) +
               ", found " + OneLine(text);
      },
      "");
}

// A GIF keeps a frame's delay in hundredths of a second, at most 65535.
constexpr double kLongestGifDelayMs = 655350.0;

// A directory name; "-" (the standard output elsewhere) cannot hold files.
const CLI::Validator kDirectoryName(
    [](std::string& name) {
      if (name.empty()) return std::string("expected a file name, found an empty text");
      if (name == "-") return std::string("expected a directory name, found \"-\" (pictures cannot go to a stream)");
      return std::string();
    },
    "");

// Loads the plug-ins, then prints their catalogue. Either step can fail, and then out receives
// nothing and the reason goes to err on one line.
int Blocks(const std::vector<std::string>& paths, const std::string& format, std::ostream& out, std::ostream& err) {
  HyHostContext context;
  std::vector<LoadedPlugin> plugins;  // after the context: unloaded before it goes
  std::string error;
  if (!LoadPlugins(paths, context, plugins, error)) {
    err << "hyplay: " << OneLine(error) << "\n";
    return kExitBadInput;
  }
  // The check on --format lets only three words through, so the last branch stands for "text".
  const CatalogueFormat f = format == "markdown" ? CatalogueFormat::Markdown
                            : format == "json"   ? CatalogueFormat::Json
                                                 : CatalogueFormat::Text;
  // Written whole or not at all.
  std::ostringstream text;
  if (!WriteCatalogue(context, plugins, f, text, error)) {
    err << "hyplay: " << OneLine(error) << "\n";
    return kExitBadInput;
  }
  out << text.str() << std::flush;
  return kExitOk;
}

constexpr const char* kPluginHelp = "Plug-in module to load (repeatable; default: every module beside hyplay)";

// What `hyplay run` reads from the command line: the run's options, and the
// two texts turned into options once the line is parsed.
struct RunArguments {
  RunOptions run;
  // Stays empty when the option is not given; Run then keeps the width and height that RunOptions
  // starts with.
  std::string size;
  std::string traceDetail;
  std::string view = "live";
  std::string frames;  // N or A:B
};

struct BlocksArguments {
  std::vector<std::string> plugins;
  std::string format = "text";
};

// Declares the options of run. CLI11 keeps references to the fields and writes them during the
// parse, so arguments must stay alive and in place until then. The Option pointers kept here
// express dependencies: needs(out), for example, makes the parse fail when --png-every comes
// without --out.
void AddRunCommand(CLI::App& app, RunArguments& arguments) {
  RunOptions& run = arguments.run;
  CLI::App* command = app.add_subcommand("run", "Run a scene");
  command->add_option("scene", run.scene, "Scene file (JSON)")->required()->check(kFileName);
  command
      ->add_option("--frames", arguments.frames,
                   "Number of frames N (default: the scene's; with --window, until closed), or A:B: play frames 0 to "
                   "B, write only A to B (B not included)")
      ->check(FrameCountOrRange());
  command->add_option("--frame-time", run.frameTimeMs, "Milliseconds per frame (default: the scene's)")
      ->check(Milliseconds());
  command->add_option("--size", arguments.size, "Viewport WxH in pixels (default: the scene's)");
  CLI::Option* out =
      command->add_option("--out", run.outDir, "Directory for PNG frames (without --png-every: the last frame only)")
          ->check(kDirectoryName);
  command->add_option("--png-every", run.pngEvery, "Write a PNG every K frames")
      ->check(WholeNumber(1, kMaxFrames))
      ->needs(out);
  command->add_option("--png-level", run.pngLevel, "PNG compression, 0 (none) to 9 (smallest) (default: 1)")
      ->check(WholeNumber(0, 9))
      ->needs(out);
  CLI::Option* gif = command->add_option("--gif", run.gif, "Write an animated GIF")->check(kFileName);
  // Kept in a variable so that --gif-fps can exclude it: one spaces the GIF's frames by count, the
  // other by scene time, and both at once would conflict.
  CLI::Option* gifEvery = command->add_option("--gif-every", run.gifEvery, "A GIF frame every K frames")
                              ->check(CLI::PositiveNumber)
                              ->needs(gif);
  command->add_option("--gif-fps", run.gifFps, "GIF frames a second of scene time (default: 25)")
      ->check(Number(0.0, std::numeric_limits<double>::max(), true, "GIF frames a second, a number above 0"))
      ->needs(gif)
      ->excludes(gifEvery);
  // The upper bound is 65535 hundredths at 10 ms each, 655350 ms. The message spells the number
  // out, so it must change together with kLongestGifDelayMs.
  command->add_option("--gif-delay", run.gifDelayMs, "Show each GIF frame this many ms (default: its scene time)")
      ->check(Number(0.0, kLongestGifDelayMs, false,
                     "milliseconds from 0 to 655350 (a GIF shows a frame 655.35 s at most)"))
      ->needs(gif);
  CLI::Option* video =
      command->add_option("--video", run.video, "Write a video of every frame: FILE.mp4 (H.264) or FILE.webm (VP9)")
          ->check(kFileName);
  command
      ->add_option("--video-quality", run.videoQuality,
                   "Video quality, 0 (smallest file) to 100 (finest picture) (default: 60)")
      ->check(WholeNumber(0, 100))
      ->needs(video);
  CLI::Option* trace = command->add_option("--trace", run.trace, "Write the trace (JSON Lines)")->check(kFileName);
  command
      ->add_option("--trace-detail", arguments.traceDetail,
                   "With --trace, \"locals\": each block call's active inputs and local parameters too")
      ->check(CLI::IsMember({"locals"}))
      ->needs(trace);
  command->add_option("--plot", run.plot, "Write an SVG plot of the camera paths")->check(kFileName);
  // --record and --watch need this flag, so a headless run with either of them is refused during
  // the parse.
  CLI::Option* window =
      command->add_flag("--window", run.window, "Play in a window with real input; Esc frees the mouse, then quits");
  command->add_option("--record", run.record, "With --window: write the scene with the run's input as events")
      ->check(kFileName)
      ->needs(window);
  command->add_flag("--watch", run.watch, "With --window: load the scene again when its file changes")->needs(window);
  command
      ->add_option("--view", arguments.view,
                   "What the pictures show: live (the live camera's picture) or director (an overview of the "
                   "cameras, the live picture inset)")
      ->check(CLI::IsMember({"live", "director"}));
  command->add_flag("--guides", run.guides, "Draw the rule of thirds and a Compose block's zones on the live picture");
  command->add_flag("--caption", run.caption,
                    "Burn in a caption: live camera, frame, time, field of view and focal length on 36 mm film");
  command->add_option("--jobs", run.jobs, "Threads encoding the pictures (default: one a CPU this process may use)")
      ->check(WholeNumber(1, kMaxJobs));
  command->add_option("--max-scene-bytes", run.maxSceneBytes, "Largest scene file read (default: 64 MiB)")
      ->check(CLI::PositiveNumber);
  command->add_option("--plugin", run.plugins, kPluginHelp)->check(kFileName);
}

// Returns the command so that Command can ask, after the parse, whether it was the one given.
// AddRunCommand returns nothing because run is the case that remains.
CLI::App* AddBlocksCommand(CLI::App& app, BlocksArguments& arguments) {
  CLI::App* command = app.add_subcommand("blocks", "List the blocks a plug-in declares");
  command->add_option("--format", arguments.format, "text, markdown or json")
      ->check(CLI::IsMember({"text", "markdown", "json"}));
  command->add_option("--plugin", arguments.plugins, kPluginHelp)->check(kFileName);
  return command;
}

CLI::App* AddGraphCommand(CLI::App& app, GraphOptions& graph) {
  CLI::App* command = app.add_subcommand("graph", "Draw a scene's behaviour graph with Graphviz");
  command->add_option("scene", graph.scene, "Scene file (JSON)")->required()->check(kFileName);
  // kFileName refuses only an empty text, so "-" passes here, while kDirectoryName refuses it for
  // --out.
  command->add_option("-o,--output", graph.output, "Output file; - or none: the standard output")->check(kFileName);
  command->add_option("--format", graph.format, "svg or dot (default: dot for a .dot or .gv output, else svg)")
      ->check(CLI::IsMember({"svg", "dot"}));
  command->add_option("--plugin", graph.plugins, kPluginHelp)->check(kFileName);
  return command;
}

// Parses the line into the commands' arguments. The exit status when that
// ends the program (help, the version, a mistake), none when a command is to run.
std::optional<int> Parse(CLI::App& app, int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  // Without this, a word that is no command reads as a command missing.
  const auto known = [](std::string_view word) { return word == "run" || word == "graph" || word == "blocks"; };
  // A first word starting with a dash goes on to the parser, so --help and --version work without
  // a command. An empty first word counts as unknown. With no words at all, the parser itself
  // reports the missing command.
  if (argc > 1 && argv[1][0] != '-' && !known(argv[1])) {
    err << "hyplay: unknown command \"" << OneLine(argv[1])
        << "\": expected run, graph or blocks (see hyplay --help)\n";
    return kExitBadInput;
  }
  // CLI11 signals help and version by throwing types derived from ParseError, so their handlers
  // must come before the general one; otherwise --help would end as bad input.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForVersion& e) {
    out << e.what() << "\n";
    return kExitOk;
  } catch (const CLI::CallForHelp&) {
    // help() passes on to the command that was given, so "hyplay run --help" lists the options of
    // run.
    out << app.help();
    return kExitOk;
  } catch (const CLI::CallForAllHelp&) {
    out << app.help("", CLI::AppFormatMode::All);
    return kExitOk;
  } catch (const CLI::ParseError& e) {
    err << "hyplay: " << e.what() << " (see hyplay --help)\n";
    return kExitBadInput;
  }
  return std::nullopt;
}

// Turns the texts `hyplay run` parses itself into options, then runs the scene.
int Run(RunArguments& arguments, std::ostream& out, std::ostream& err) {
  RunOptions& run = arguments.run;
  if (!arguments.size.empty()) {
    // Locals take the result because ParseSize may write the width and then fail on the height;
    // run changes only when both are good.
    int width = 0, height = 0;
    if (!ParseSize(arguments.size, width, height)) {
      err << "hyplay: --size: expected WxH such as 640x360, each 1 to " << kMaxViewportSide << ", found \""
          << OneLine(arguments.size) << "\"\n";
      return kExitBadInput;
    }
    run.width = width;
    run.height = height;
  }
  if (!arguments.frames.empty()) {
    int first = 0, end = 0;
    ParseFrames(arguments.frames, first, end);  // checked as the line was parsed
    // frames is where play ends, not how many frames are written: "24:48" sets 48, since frames 0
    // to 23 are played too, just not written.
    run.frames = end;
    // Set only for a range, so "0:48" stores 0 while "48" leaves firstFrame as RunOptions starts
    // it. Both pass the window test below, which refuses only a start after 0.
    if (arguments.frames.find(':') != std::string::npos) run.firstFrame = first;
    if (first > 0 && run.window) {
      err << "hyplay: --frames " << OneLine(arguments.frames)
          << ": a window plays from frame 0; a range starting later is for headless runs\n";
      return kExitBadInput;
    }
  }
  run.traceLocals = arguments.traceDetail == "locals";
  run.director = arguments.view == "director";
  // Progress is shown only when standard error is a terminal; with a file or a pipe there, isatty
  // gives 0. A window turns it off as well.
  run.progress = !run.window && ::isatty(STDERR_FILENO);
  return RunScene(run, out, err);
}

int Command(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  CLI::App app{
      "hyplay: plays camera-block scenes headless or in a window, draws their behaviour graphs and lists the blocks of "
      "a plug-in"};
  // Without this a line with no command would parse, and Command would fall through to Run with no
  // scene.
  app.require_subcommand(1);
  app.set_version_flag("--version", "hyplay " HYPLAY_VERSION);

  RunArguments run;
  BlocksArguments blocks;
  GraphOptions graph;
  AddRunCommand(app, run);
  const CLI::App* blocksCommand = AddBlocksCommand(app, blocks);
  const CLI::App* graphCommand = AddGraphCommand(app, graph);
  // Tests whether there is a status, not whether it is zero: help and the version return kExitOk
  // and must end here too.
  if (const std::optional<int> status = Parse(app, argc, argv, out, err)) return *status;

  // An App converts to true once its command has been parsed from the line.
  if (*blocksCommand) return Blocks(blocks.plugins, blocks.format, out, err);
  if (*graphCommand) return DrawGraph(graph, out, err);
  return Run(run, out, err);  // exactly one command was given
}

}  // namespace

int HyplayMain(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  try {
    // Command runs to its end, and its plug-ins and argument structs are gone, before
    // WithStandardStreamsWritten receives the status and both streams.
    return WithStandardStreamsWritten(Command(argc, argv, out, err), out, err);
  } catch (const std::bad_alloc&) {
    // The run has been unwound, its temporaries removed.
    err << "hyplay: out of memory\n";
    // Running out of memory is not the input's fault, so it gets a status of its own instead of
    // kExitBadInput.
    return kExitFailure;
  }
}
