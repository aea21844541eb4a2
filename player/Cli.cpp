#include "player/Cli.h"

#include <unistd.h>

#include <charconv>
#include <limits>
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
  const std::size_t x = text.find('x');
  if (x == std::string::npos) return false;
  const auto number = [](std::string_view piece, int& value) {
    const auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    return ec == std::errc() && end == piece.data() + piece.size() && value >= 1 && value <= kMaxViewportSide;
  };
  const std::string_view all(text);
  return number(all.substr(0, x), width) && number(all.substr(x + 1), height);
}

// An empty text where a file name is due is a mistake, not "none".
const CLI::Validator kFileName(
    [](std::string& name) {
      return name.empty() ? std::string("expected a file name, found an empty text") : std::string();
    },
    "");

// The option's text must be a whole number from low to high; the message names what was given.
CLI::Validator WholeNumber(long long low, long long high) {
  return CLI::Validator(
      [low, high](std::string& text) {
        long long value = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec == std::errc() && end == text.data() + text.size() && value >= low && value <= high)
          return std::string();
        return "expected a whole number from " + std::to_string(low) + " to " + std::to_string(high) + ", found " +
               OneLine(text);
      },
      "");
}

// The option's text must be a number of milliseconds a float holds, 0 or more.
CLI::Validator Milliseconds() {
  return CLI::Validator(
      [](std::string& text) {
        double value = 0.0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec == std::errc() && end == text.data() + text.size() && value >= 0.0 &&
            value <= std::numeric_limits<float>::max())
          return std::string();
        return "expected milliseconds from 0 to 3.4e38, found " + OneLine(text);
      },
      "");
}

int Blocks(const std::vector<std::string>& paths, const std::string& format, std::ostream& out, std::ostream& err) {
  HyHostContext context;
  std::vector<LoadedPlugin> plugins;  // after the context: unloaded before it goes
  std::string error;
  if (!LoadPlugins(paths, context, plugins, error)) {
    err << "hyplay: " << OneLine(error) << "\n";
    return kExitBadInput;
  }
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

int Command(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  CLI::App app{
      "hyplay: plays camera-block scenes headless or in a window, draws their behaviour graphs and lists the blocks of "
      "a plug-in"};
  app.require_subcommand(1);
  app.set_version_flag("--version", "hyplay " HYPLAY_VERSION);

  RunOptions run;
  std::string size;
  CLI::App* run_command = app.add_subcommand("run", "Run a scene");
  run_command->add_option("scene", run.scene, "Scene file (JSON)")->required()->check(kFileName);
  run_command
      ->add_option("--frames", run.frames, "Number of frames (default: the scene's; with --window, until closed)")
      ->check(WholeNumber(0, kMaxFrames));
  run_command->add_option("--frame-time", run.frame_time_ms, "Milliseconds per frame (default: the scene's)")
      ->check(Milliseconds());
  run_command->add_option("--size", size, "Viewport WxH in pixels (default: the scene's)");
  run_command->add_option("--out", run.out_dir, "Directory for PNG frames (without --png-every: the last frame only)")
      ->check(kFileName);
  CLI::Option* png_every = run_command->add_option("--png-every", run.png_every, "Write a PNG every K frames")
                               ->check(WholeNumber(1, kMaxFrames));
  CLI::Option* gif = run_command->add_option("--gif", run.gif, "Write an animated GIF")->check(kFileName);
  CLI::Option* gif_every = run_command->add_option("--gif-every", run.gif_every, "A GIF frame every K frames")
                               ->check(CLI::PositiveNumber)
                               ->needs(gif);
  run_command->add_option("--gif-fps", run.gif_fps, "GIF frames a second of scene time (default: 25)")
      ->check(CLI::PositiveNumber)
      ->needs(gif)
      ->excludes(gif_every);
  run_command->add_option("--gif-delay", run.gif_delay_ms, "Show each GIF frame this many ms (default: its scene time)")
      ->check(CLI::NonNegativeNumber)
      ->needs(gif);
  CLI::Option* trace = run_command->add_option("--trace", run.trace, "Write the trace (JSON Lines)")->check(kFileName);
  std::string trace_detail;
  run_command
      ->add_option("--trace-detail", trace_detail,
                   "With --trace, \"locals\": each block call's active inputs and local parameters too")
      ->check(CLI::IsMember({"locals"}))
      ->needs(trace);
  run_command->add_option("--plot", run.plot, "Write an SVG plot of the camera paths")->check(kFileName);
  CLI::Option* window = run_command->add_flag("--window", run.window,
                                              "Play in a window with real input; Esc frees the mouse, then quits");
  run_command->add_option("--record", run.record, "With --window: write the scene with the run's input as events")
      ->check(kFileName)
      ->needs(window);
  run_command->add_flag("--watch", run.watch, "With --window: load the scene again when its file changes")
      ->needs(window);
  run_command->add_option("--max-scene-bytes", run.max_scene_bytes, "Largest scene file read (default: 64 MiB)")
      ->check(CLI::PositiveNumber);
  run_command
      ->add_option("--plugin", run.plugins, "Plug-in module to load (repeatable; default: every module beside hyplay)")
      ->check(kFileName);
  png_every->needs(run_command->get_option("--out"));

  std::vector<std::string> block_plugins;
  std::string format = "text";
  CLI::App* blocks_command = app.add_subcommand("blocks", "List the blocks a plug-in declares");
  blocks_command->add_option("--format", format, "text, markdown or json")
      ->check(CLI::IsMember({"text", "markdown", "json"}));
  blocks_command
      ->add_option("--plugin", block_plugins,
                   "Plug-in module to load (repeatable; default: every module beside hyplay)")
      ->check(kFileName);

  GraphOptions graph;
  CLI::App* graph_command = app.add_subcommand("graph", "Draw a scene's behaviour graph with Graphviz");
  graph_command->add_option("scene", graph.scene, "Scene file (JSON)")->required()->check(kFileName);
  graph_command->add_option("-o,--output", graph.output, "Output file; - or none: the standard output")
      ->check(kFileName);
  graph_command->add_option("--format", graph.format, "svg or dot (default: dot for a .dot or .gv output, else svg)")
      ->check(CLI::IsMember({"svg", "dot"}));
  graph_command
      ->add_option("--plugin", graph.plugins,
                   "Plug-in module to load (repeatable; default: every module beside hyplay)")
      ->check(kFileName);

  // Without this, a word that is no command reads as a command missing.
  const auto known = [](std::string_view word) { return word == "run" || word == "graph" || word == "blocks"; };
  if (argc > 1 && argv[1][0] != '-' && !known(argv[1])) {
    err << "hyplay: unknown command \"" << OneLine(argv[1])
        << "\": expected run, graph or blocks (see hyplay --help)\n";
    return kExitBadInput;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForVersion& e) {
    out << e.what() << "\n";
    return kExitOk;
  } catch (const CLI::CallForHelp&) {
    out << app.help();
    return kExitOk;
  } catch (const CLI::CallForAllHelp&) {
    out << app.help("", CLI::AppFormatMode::All);
    return kExitOk;
  } catch (const CLI::ParseError& e) {
    err << "hyplay: " << e.what() << " (see hyplay --help)\n";
    return kExitBadInput;
  }

  if (*blocks_command) return Blocks(block_plugins, format, out, err);
  if (*graph_command) return DrawGraph(graph, out, err);

  if (!size.empty()) {
    int width = 0, height = 0;
    if (!ParseSize(size, width, height)) {
      err << "hyplay: --size: expected WxH such as 640x360, each 1 to " << kMaxViewportSide << ", found \""
          << OneLine(size) << "\"\n";
      return kExitBadInput;
    }
    run.width = width;
    run.height = height;
  }
  run.trace_locals = trace_detail == "locals";
  run.progress = !run.window && ::isatty(STDERR_FILENO);
  return RunScene(run, out, err);
}

}  // namespace

int HyplayMain(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  try {
    return Command(argc, argv, out, err);
  } catch (const std::bad_alloc&) {
    // The run has been unwound, its temporaries removed.
    err << "hyplay: out of memory\n";
    return kExitFailure;
  }
}
