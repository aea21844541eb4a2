#include "player/Cli.h"

#include <unistd.h>

#include <charconv>
#include <cmath>
#include <sstream>

#include <CLI/CLI.hpp>

#include "hy2/Hy2.h"
#include "player/CataloguePrinter.h"
#include "player/Graph.h"
#include "player/Messages.h"
#include "player/Plugins.h"
#include "player/Runner.h"

namespace {

// "640x360" into width and height, each 1 to 16384; false otherwise.
bool ParseSize(const std::string& text, int& width, int& height) {
  const std::size_t x = text.find('x');
  if (x == std::string::npos) return false;
  const auto number = [](std::string_view piece, int& value) {
    const auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    return ec == std::errc() && end == piece.data() + piece.size() && value >= 1 && value <= 16384;
  };
  const std::string_view all(text);
  return number(all.substr(0, x), width) && number(all.substr(x + 1), height);
}

int Blocks(const std::vector<std::string>& paths, const std::string& format, std::ostream& out, std::ostream& err) {
  HyContext context;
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

}  // namespace

int HyplayMain(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  CLI::App app{"hyplay: plays camera-block scenes headless or in a window, draws their behaviour graphs and lists the blocks of a plug-in"};
  app.require_subcommand(1);

  RunOptions run;
  std::string size;
  CLI::App* run_command = app.add_subcommand("run", "Run a scene");
  run_command->add_option("scene", run.scene, "Scene file (JSON)")->required();
  run_command->add_option("--frames", run.frames, "Number of frames (default: the scene's; with --window, until closed)")
      ->check(CLI::NonNegativeNumber);
  run_command->add_option("--frame-time", run.frame_time_ms, "Milliseconds per frame (default: the scene's)")
      ->check(CLI::NonNegativeNumber);
  run_command->add_option("--size", size, "Viewport WxH in pixels (default: the scene's)");
  run_command->add_option("--out", run.out_dir,
                          "Directory for PNG frames (without --png-every: the last frame only)");
  CLI::Option* png_every = run_command->add_option("--png-every", run.png_every, "Write a PNG every K frames")
                               ->check(CLI::PositiveNumber);
  run_command->add_option("--gif", run.gif, "Write an animated GIF");
  run_command->add_option("--trace", run.trace, "Write the trace (JSON Lines)");
  run_command->add_option("--plot", run.plot, "Write an SVG plot of the camera paths");
  CLI::Option* window = run_command->add_flag("--window", run.window,
                                              "Play in a window with real input; Esc frees the mouse, then quits");
  run_command->add_option("--record", run.record, "With --window: write the scene with the run's input as events")
      ->needs(window);
  run_command->add_flag("--watch", run.watch, "With --window: load the scene again when its file changes")
      ->needs(window);
  run_command->add_option("--plugin", run.plugins, "Plug-in module to load (repeatable; default: every module beside hyplay)");
  png_every->needs(run_command->get_option("--out"));

  std::vector<std::string> block_plugins;
  std::string format = "text";
  CLI::App* blocks_command = app.add_subcommand("blocks", "List the blocks a plug-in declares");
  blocks_command->add_option("--format", format, "text, markdown or json")
      ->check(CLI::IsMember({"text", "markdown", "json"}));
  blocks_command->add_option("--plugin", block_plugins, "Plug-in module to load (repeatable; default: every module beside hyplay)");

  GraphOptions graph;
  CLI::App* graph_command = app.add_subcommand("graph", "Draw a scene's behaviour graph with Graphviz");
  graph_command->add_option("scene", graph.scene, "Scene file (JSON)")->required();
  graph_command->add_option("-o,--output", graph.output, "Output file; - or none: the standard output");
  graph_command->add_option("--format", graph.format, "svg or dot (default: dot for a .dot or .gv output, else svg)")
      ->check(CLI::IsMember({"svg", "dot"}));
  graph_command->add_option("--plugin", graph.plugins, "Plug-in module to load (repeatable; default: cameras.so beside hyplay)");

  try {
    app.parse(argc, argv);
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
      err << "hyplay: --size: expected WxH such as 640x360, each 1 to 16384, found \"" << size << "\"\n";
      return kExitBadInput;
    }
    run.width = width;
    run.height = height;
  }
  if (run.frame_time_ms && !std::isfinite(*run.frame_time_ms)) {
    err << "hyplay: --frame-time: the frame time is not finite\n";
    return kExitBadInput;
  }
  run.progress = !run.window && ::isatty(STDERR_FILENO);
  return RunScene(run, out, err);
}
