/*
 * Turns a scene file into its behaviour graph in one pass: plug-ins, the scene, DOT text, SVG when
 * that is the format, then the output. A step that fails ends the run through Fail, which prints
 * one line and hands back the exit status. The output name is claimed before anything is loaded,
 * but the output is opened only once the text is complete, so a scene that cannot be loaded leaves
 * none begun.
 */
#include "player/graph/Graph.h"

#include <cerrno>
#include <csignal>
#include <filesystem>

#include "hy2/Hy2.h"
#include "player/Messages.h"
#include "player/Plugins.h"
#include "player/Runner.h"
#include "player/graph/GraphDot.h"
#include "player/graph/GraphSvg.h"
#include "player/output/FdStream.h"
#include "player/output/OutputClaims.h"
#include "player/output/OutputFiles.h"
#include "player/scene/Scene.h"
#include "player/scene/SceneGraph.h"

namespace {

bool ToStandardOutput(const std::string& output) { return output.empty() || output == "-"; }

// An explicit format wins over the name. The match is exact: a.gv gives dot, while a.DOT and a
// file named just .dot, which has no extension, give svg.
std::string FormatOf(const GraphOptions& options) {
  if (!options.format.empty()) return options.format;
  const std::string extension = std::filesystem::path(options.output).extension().string();
  return extension == ".dot" || extension == ".gv" ? "dot" : "svg";
}

int Fail(std::ostream& err, int status, const std::string& message) {
  err << "hyplay: " << OneLine(message) << "\n";
  return status;
}

}  // namespace

int DrawGraph(const GraphOptions& options, std::ostream& out, std::ostream& err) {
  HyHostContext context;
  std::vector<LoadedPlugin> plugins;  // after the context: unloaded before it goes
  Scene scene;
  std::signal(SIGPIPE, SIG_IGN);  // a closed pipe is a failed write, reported as any other
  std::string error;
  if (!ToStandardOutput(options.output) &&
      !OutputClaims(options.scene, "the scene being drawn").Claim("-o", options.output, error))
    return Fail(err, kExitBadInput, error);
  if (!LoadPlugins(options.plugins, context, plugins, error)) return Fail(err, kExitBadInput, error);
  if (!LoadScene(options.scene, context, scene, error)) return Fail(err, kExitBadInput, error);
  for (const std::string& warning : scene.warnings) err << SceneWarningLine(options.scene, warning);

  std::string text = GraphDot(BuildSceneGraph(scene), std::filesystem::path(options.scene).filename().string());
  if (FormatOf(options) == "svg") {
    std::string svg;
    if (!GraphSvg(text, svg, error)) return Fail(err, kExitFailure, error);
    text = std::move(svg);
  }

  if (ToStandardOutput(options.output)) {
    // Cleared so that an errno left by earlier work is not blamed for this write; a stream that
    // fails without setting it is reported as EIO.
    errno = 0;
    out << text << std::flush;
    return out ? kExitOk : Fail(err, kExitBadInput, CannotWrite("-", errno ? errno : EIO));
  }
  const std::string& destination = options.output;
  OutputFiles files;
  const int fd = files.Add(destination, error);
  if (fd < 0) return Fail(err, kExitBadInput, error);
  FdStream file(fd);
  file << text;
  // Drained before the commit, so a failed write returns while the output is still uncommitted.
  if (!file.Drain()) return Fail(err, kExitBadInput, CannotWrite(destination, file.Error()));
  if (!files.Commit(error)) return Fail(err, kExitBadInput, error);
  return kExitOk;
}
