// Feeds arbitrary texts to the text parser of every parameter type the host
// knows once the camera plug-in is loaded (the built-in types and the plug-in's
// enumerations), and checks what the parser promises:
// - a text that does not parse is an error naming the type and the text;
// - a parsed number, vector, colour or curve is finite, and a curve's y(x)
//   stays between the control points it interpolates;
// - the text form of a parsed value parses back to the same value (to within
//   the rounding of the scaled kinds: angles, percentages, colours).
//
// Input: "Type Name|text". A type name the host does not know picks a type by
// the name's bytes, so every input exercises some parser.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "hy2/Hy2.h"
#include "HyPlugin.h"
#include "HyHostContext.h"
#include "HyParameterHost.h"

namespace {

struct Host {
  HyHostContext context;
  HyPlugin plugin;
  HyObjectResolver resolve;

  Host() {
    std::string error;
    if (!plugin.Load(HyDefaultPluginPath(), context, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::abort();
    }
    HyHostScene& scene = context.Scene();
    scene.CreateObject("Object");
    scene.CreateEntity("Box");
    scene.CreateCamera("Camera");
    scene.CreateTargetCamera("Target Camera");
    resolve = [&scene](std::string_view name) { return scene.Find(name); };
  }
};

[[noreturn]] void Fault(const HyParameterType& type, std::string_view text, const char* what,
                        const std::string& detail = {}) {
  std::fprintf(stderr, "%s: \"%.*s\": %s %s\n", type.name.c_str(), static_cast<int>(text.size()), text.data(), what,
               detail.c_str());
  std::abort();
}

bool Finite(const LuVector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Within a few float roundings of each other, relative to their size.
bool Close(float a, float b) { return std::abs(a - b) <= 1e-6f * std::max({1.0f, std::abs(a), std::abs(b)}); }

void CheckFinite(const HyParameterType& type, std::string_view text, const HyValue& value) {
  bool finite = true;
  switch (value.kind) {
    case HyValueKind::Float:
    case HyValueKind::Angle:
    case HyValueKind::Percentage: finite = std::isfinite(value.f); break;
    case HyValueKind::Vector: finite = Finite(value.v); break;
    case HyValueKind::Color:
      finite =
          std::isfinite(value.c.r) && std::isfinite(value.c.g) && std::isfinite(value.c.b) && std::isfinite(value.c.a);
      break;
    case HyValueKind::Curve: {
      const auto& points = value.curve.Points();
      for (std::size_t i = 0; i < points.size(); ++i) {
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y)) Fault(type, text, "a point is not finite");
        if (i == 0) continue;
        // Between two control points the curve never leaves the band they span.
        const Hy2dPoint& a = points[i - 1];
        const Hy2dPoint& b = points[i];
        const float x = static_cast<float>(0.5 * (static_cast<double>(a.x) + b.x));
        const float y = value.curve.GetY(x);
        const float low = std::min(a.y, b.y), high = std::max(a.y, b.y);
        if (!(y >= low - 1e-4f * std::abs(low) && y <= high + 1e-4f * std::abs(high)))
          Fault(type, text, "y(x) leaves its control points at x =", std::to_string(x) + " y = " + std::to_string(y));
      }
      break;
    }
    default: break;
  }
  if (!finite) Fault(type, text, "parsed to a value that is not finite");
}

bool SameValue(const HyValue& a, const HyValue& b) {
  switch (a.kind) {
    case HyValueKind::Float: return a.f == b.f;
    case HyValueKind::Angle:
    case HyValueKind::Percentage: return Close(a.f, b.f);
    case HyValueKind::Bool:
    case HyValueKind::Int:
    case HyValueKind::Key:
    case HyValueKind::Enum: return a.i == b.i;
    case HyValueKind::Vector: return a.v == b.v;
    case HyValueKind::Color:
      return Close(a.c.r, b.c.r) && Close(a.c.g, b.c.g) && Close(a.c.b, b.c.b) && Close(a.c.a, b.c.a);
    case HyValueKind::Curve: return a.curve == b.curve;
    case HyValueKind::Entity:
    case HyValueKind::Camera: return a.object == b.object;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Host host;
  const HyParameterManager& types = *host.context.GetParameterManager();

  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t bar = input.find('|');
  const std::string_view name = input.substr(0, bar == std::string_view::npos ? 0 : bar);
  const std::string_view text = bar == std::string_view::npos ? input : input.substr(bar + 1);
  const HyParameterType* type = HyParameterHost::FindByName(types, name);
  if (!type) {
    std::size_t pick = 0;
    for (char c : name) pick = pick * 31 + static_cast<unsigned char>(c);
    type = &HyParameterHost::Types(types)[pick % HyParameterHost::Types(types).size()];
  }

  HyValue value;
  std::string error;
  if (!HyParameterHost::Parse(types, *type, text, value, error, host.resolve)) {
    if (error.find(type->name) == std::string::npos || error.find(text) == std::string::npos)
      Fault(*type, text, "error does not name the type and the text:", error);
    return 0;
  }
  if (value.kind != type->kind) Fault(*type, text, "parsed to a value of another kind");
  CheckFinite(*type, text, value);

  const std::string formatted = HyParameterHost::Format(types, *type, value);
  HyValue again;
  if (!HyParameterHost::Parse(types, *type, formatted, again, error, host.resolve))
    Fault(*type, text, "its text form does not parse back:", formatted + " (" + error + ")");
  if (!SameValue(value, again))
    Fault(*type, text,
          "its text form parses to another value:", formatted + " -> " + HyParameterHost::Format(types, *type, again));
  return 0;
}
