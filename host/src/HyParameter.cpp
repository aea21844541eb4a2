/*
 * Turns parameter values between three forms (text, a HyValue tagged with its kind, and raw bytes
 * at a caller's address) and keeps the list of types that texts are read against. The manager's
 * registry starts with the built-in types; enum types are added and removed at run time, and
 * lookups search it from front to back. Parse picks a step by the type's kind, fills a local value
 * and hands it over only on success; Format writes the text for the same kinds. CopyTo and
 * CopyFrom move the raw form, whose size HyValueSize gives, so these three must agree on every
 * kind.
 */
#include "hy2/HyParameter.h"
#include "HyParameterHost.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "hy2/HyObjects.h"
#include "HyModuleText.h"
#include "HyCharConv.h"
#include "HyKeys.h"
#include "HyText.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Strips spaces and tabs only, so a line break stays and makes a number fail. The result views the
// caller's characters and lives no longer than they do.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A whole string as one finite number; false for anything else.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
  text = Trim(text);
  if (text.empty()) return false;
  // from_chars takes a minus sign but no plus sign, so "+5" would fail without this.
  if (text.front() == '+') text.remove_prefix(1);
  const auto [end, ec] = hy::from_chars(text.data(), text.data() + text.size(), out);
  // Stopping short of the end means trailing characters: "1.5x" is refused, and so is "1.5" read
  // as an int, which stops at the point.
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  // Refuses an infinity or NaN that converted without an error.
  if constexpr (std::is_floating_point_v<T>) return std::isfinite(out);
  return true;
}

// Splits on a separator; keeps empty pieces so "1,,2" is caught.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(separator, start);
    pieces.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    // The last piece has no separator after it, so n separators give n + 1 pieces and an empty
    // text gives one empty piece, never none.
    if (at == std::string_view::npos) return pieces;
    start = at + 1;
  }
}

// Needs exactly count pieces: "1,2" for three floats is refused before anything is written. A bad
// piece further on leaves the earlier ones already stored in out, so callers discard out on false.
bool ParseFloats(std::string_view text, float* out, std::size_t count) {
  const auto pieces = Split(text, ',');
  if (pieces.size() != count) return false;
  for (std::size_t i = 0; i < count; ++i)
    if (!ParseNumber(pieces[i], out[i])) return false;
  return true;
}

std::string FloatText(float value) {
  char buffer[32];
  const auto [end, ec] = hy::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

// A scaled float (degrees or percent) as a float's shortest string; beyond the
// float range, where a float near its limit scales to, as a double's.
std::string ScaledText(double value) {
  // NaN fails this comparison as well as infinity, so both take the double path and are never
  // cast.
  if (std::abs(value) <= std::numeric_limits<float>::max()) return FloatText(static_cast<float>(value));
  char buffer[32];
  const auto [end, ec] = hy::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

// Reads "Off,On=5,Auto" as 0, 5 and 6: a label without "=N" takes the value after the previous
// label's, starting at 0. Two labels may share a value but not a name. On false, labels may hold
// the entries read so far.
bool ParseEnumLabels(std::string_view text, std::vector<HyEnumLabel>& labels) {
  long long next = 0;  // beyond an int after a label "=2147483647": the next label needs its own "=N"
  for (std::string_view piece : Split(text, ',')) {
    HyEnumLabel label;
    const std::size_t eq = piece.find('=');
    // Without '=' the position is npos and substr takes the whole piece.
    label.label = std::string(Trim(piece.substr(0, eq)));
    if (label.label.empty()) return false;
    if (eq != std::string_view::npos) {
      if (!ParseNumber(piece.substr(eq + 1), label.value)) return false;
    } else if (next > std::numeric_limits<int>::max()) {
      return false;
    } else {
      label.value = static_cast<int>(next);
    }
    // Labels read ignoring case, so two that differ only in case would be one.
    for (const HyEnumLabel& earlier : labels)
      if (HySameIgnoringCase(earlier.label, label.label)) return false;
    // Widened before adding, so the step past the largest int does not overflow.
    next = static_cast<long long>(label.value) + 1;
    labels.push_back(std::move(label));
  }
  return !labels.empty();
}

struct BuiltIn {
  HyGUID guid;
  const char* name;
  HyValueKind kind;
};

// The constructor registers these in this order, and IsBuiltIn looks here to keep them from being
// unregistered.
constexpr BuiltIn kBuiltIns[] = {
    {HYP_FLOAT, "Float", HyValueKind::Float},
    {HYP_BOOL, "Boolean", HyValueKind::Bool},
    {HYP_INT, "Integer", HyValueKind::Int},
    {HYP_ANGLE, "Angle", HyValueKind::Angle},
    {HYP_PERCENTAGE, "Percentage", HyValueKind::Percentage},
    {HYP_COLOR, "Color", HyValueKind::Color},
    {HYP_VECTOR, "Vector", HyValueKind::Vector},
    {HYP_2DCURVE, "2D Curve", HyValueKind::Curve},
    {HYP_KEY, "Keyboard Key", HyValueKind::Key},
    {HYP_3DENTITY, "3D Entity", HyValueKind::Entity},
    {HYP_CAMERA, "Camera", HyValueKind::Camera},
};

bool IsBuiltIn(HyGUID guid) {
  for (const BuiltIn& b : kBuiltIns)
    if (b.guid == guid) return true;
  return false;
}

}  // namespace

// Bytes that CopyTo writes and CopyFrom reads for a kind. Curves and objects travel as pointers,
// so their size is a pointer's, whatever they point to.
std::size_t HyValueSize(HyValueKind kind) {
  switch (kind) {
    case HyValueKind::Float:
    case HyValueKind::Angle:
    case HyValueKind::Percentage: return sizeof(float);
    case HyValueKind::Bool:
    case HyValueKind::Int:
    case HyValueKind::Key:
    case HyValueKind::Enum: return sizeof(int);
    case HyValueKind::Color: return sizeof(LuColor);
    case HyValueKind::Vector: return sizeof(LuVector);
    case HyValueKind::Curve: return sizeof(const Hy2dCurve*);
    case HyValueKind::Entity:
    case HyValueKind::Camera: return sizeof(HyBeObject*);
  }
  return 0;
}

// dest must have room for HyValueSize(kind) bytes; copying bytewise, it needs no alignment.
void HyValue::CopyTo(void* dest) const {
  switch (kind) {
    case HyValueKind::Float:
    case HyValueKind::Angle:
    case HyValueKind::Percentage: std::memcpy(dest, &f, sizeof f); break;
    case HyValueKind::Bool:
    case HyValueKind::Int:
    case HyValueKind::Key:
    case HyValueKind::Enum: std::memcpy(dest, &i, sizeof i); break;
    case HyValueKind::Color: std::memcpy(dest, &c, sizeof c); break;
    case HyValueKind::Vector: std::memcpy(dest, &v, sizeof v); break;
    case HyValueKind::Curve: {
      // Hands out the address of this value's own curve, not a copy: it holds only while this
      // HyValue stays alive and in place.
      const Hy2dCurve* p = &curve;
      std::memcpy(dest, &p, sizeof p);
      break;
    }
    case HyValueKind::Entity:
    case HyValueKind::Camera: std::memcpy(dest, &object, sizeof object); break;
  }
}

// Reads source as this value's present kind, which is left unchanged, so the kind must be right
// beforehand.
void HyValue::CopyFrom(const void* source) {
  switch (kind) {
    case HyValueKind::Float:
    case HyValueKind::Angle:
    case HyValueKind::Percentage: std::memcpy(&f, source, sizeof f); break;
    case HyValueKind::Bool:
    case HyValueKind::Int:
    case HyValueKind::Key:
    case HyValueKind::Enum: std::memcpy(&i, source, sizeof i); break;
    case HyValueKind::Color: std::memcpy(&c, source, sizeof c); break;
    case HyValueKind::Vector: std::memcpy(&v, source, sizeof v); break;
    case HyValueKind::Curve: {
      const Hy2dCurve* p = nullptr;
      std::memcpy(&p, source, sizeof p);
      // Null leaves the present curve as it is. The pointer CopyTo gave out may come back
      // unchanged, and then there is nothing to copy.
      if (p && p != &curve) curve = *p;  // copying a curve allocates; curves are not written per frame
      break;
    }
    case HyValueKind::Entity:
    case HyValueKind::Camera: std::memcpy(&object, source, sizeof object); break;
  }
}

// The types lie in a vector, so registering or unregistering one can move or remove the others'
// storage: pointers from Find and FindByName must not be kept across either call.
struct HyParameterManager::Registry {
  std::vector<HyParameterType> types;
};

HyParameterManager::HyParameterManager() : registry_(std::make_unique<Registry>()) {
  for (const BuiltIn& b : kBuiltIns) registry_->types.push_back({b.guid, b.name, b.kind, {}});
}

// Defined here because destroying the registry needs Registry to be a complete type.
HyParameterManager::~HyParameterManager() = default;

const std::vector<HyParameterType>& HyParameterHost::Types(const HyParameterManager& types) {
  return types.registry_->types;
}

// Returns 0, or -1 for a null or empty name, null labels, or a GUID or name already taken. Lookups
// stop at the first match, so this check is what keeps each type reachable.
int HyParameterManager::RegisterNewEnum(HyGUID guid, const char* name, const char* labels) {
  if (!name || !*name || !labels || HyParameterHost::Find(*this, guid) || HyParameterHost::FindByName(*this, name))
    return -1;
  // Every output names types and labels: texts that are not UTF-8 would break them.
  if (!HyIsUtf8(name) || !HyIsUtf8(labels)) return -1;
  // Built apart from the registry, so labels that fail to parse leave no half-made type behind.
  HyParameterType type{guid, name, HyValueKind::Enum, {}};
  if (!ParseEnumLabels(labels, type.labels)) return -1;
  registry_->types.push_back(std::move(type));
  return 0;
}

// Returns -1 for a built-in or unknown GUID. At most one type has a given GUID, so the loop can
// end at the first match, which it must, as erase invalidates the iterator.
int HyParameterManager::UnRegisterParameterType(HyGUID guid) {
  if (IsBuiltIn(guid)) return -1;
  std::vector<HyParameterType>& types = registry_->types;
  for (auto it = types.begin(); it != types.end(); ++it) {
    if (it->guid == guid) {
      types.erase(it);
      return 0;
    }
  }
  return -1;
}

const HyParameterType* HyParameterHost::Find(const HyParameterManager& types, HyGUID guid) {
  for (const HyParameterType& t : types.registry_->types)
    if (t.guid == guid) return &t;
  return nullptr;
}

// The match is exact, including case, unlike that of enum labels.
const HyParameterType* HyParameterHost::FindByName(const HyParameterManager& types, std::string_view name) {
  for (const HyParameterType& t : types.registry_->types)
    if (t.name == name) return &t;
  return nullptr;
}

namespace {

// One step per kind of value: each parses the trimmed text into value and
// returns true, or returns false with why set to what the text should look
// like (empty when the type's name says enough).
using ParseStep = bool (*)(std::string_view t, HyValue& value, std::string& why);

bool ParseFloat(std::string_view t, HyValue& value, std::string&) { return ParseNumber(t, value.f); }
bool ParseInt(std::string_view t, HyValue& value, std::string&) { return ParseNumber(t, value.i); }

bool ParseBool(std::string_view t, HyValue& value, std::string& why) {
  if (HySameIgnoringCase(t, "TRUE") || t == "1") return value.i = 1, true;
  if (HySameIgnoringCase(t, "FALSE") || t == "0") return value.i = 0, true;
  why = " (expected TRUE or FALSE)";
  return false;
}

// "turns:degrees"; the whole angle is turns * 360 + degrees.
bool ParseAngle(std::string_view t, HyValue& value, std::string& why) {
  // "1:90" is 1 * 360 + 90 = 450 degrees, stored as about 7.854 radians. Each piece has its own
  // sign, so "-1:90" is -270 degrees and "-1:-90" is -450. Turns must be a whole number.
  const auto pieces = Split(t, ':');
  int turns = 0;
  double degrees = 0;
  bool ok = pieces.size() == 2 && ParseNumber(pieces[0], turns) && ParseNumber(pieces[1], degrees);
  if (ok) value.f = static_cast<float>((turns * 360.0 + degrees) * kPi / 180.0);
  ok = ok && std::isfinite(value.f);  // a finite double may still be beyond a float
  if (!ok) why = " (expected turns:degrees, e.g. \"0:50\")";
  return ok;
}

bool ParsePercentage(std::string_view t, HyValue& value, std::string&) {
  double percent = 0;
  if (!ParseNumber(t, percent)) return false;
  // "50" is stored as 0.5. There is no limit to 0 to 100, only to what a float holds.
  value.f = static_cast<float>(percent / 100.0);
  return std::isfinite(value.f);
}

// "r,g,b" or "r,g,b,a", each 0..255; a missing alpha is opaque.
bool ParseColor(std::string_view t, HyValue& value, std::string& why) {
  float c[4] = {0, 0, 0, 255};
  const std::size_t n = Split(t, ',').size();
  // The count is checked first because ParseFloats writes n floats into c, which has room for
  // four. "255,0,0" leaves the fourth at 255 and so becomes 1, 0, 0, 1.
  bool ok = (n == 3 || n == 4) && ParseFloats(t, c, n);
  for (float component : c) ok = ok && component >= 0.0f && component <= 255.0f;
  if (!ok) {
    why = " (expected r,g,b[,a] each 0 to 255)";
    return false;
  }
  value.c = {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f};
  return true;
}

bool ParseVector(std::string_view t, HyValue& value, std::string& why) {
  // Fills x, y and z through one pointer, so it relies on them lying next to each other in that
  // order.
  if (ParseFloats(t, &value.v.x, 3)) return true;
  why = " (expected x,y,z)";
  return false;
}

// "x,y;x,y;..." with x strictly increasing; an empty string is the curve y = 0.
bool ParseCurve(std::string_view t, HyValue& value, std::string& why) {
  std::vector<Hy2dPoint> points;
  if (!t.empty()) {
    for (std::string_view piece : Split(t, ';')) {
      float xy[2];
      // The first point has no predecessor to compare with. A trailing ';' yields an empty piece,
      // which fails here.
      if (!ParseFloats(piece, xy, 2) || (!points.empty() && !(xy[0] > points.back().x))) {
        why = " (expected x,y;x,y;... with x increasing)";
        return false;
      }
      points.push_back({xy[0], xy[1]});
    }
  }
  value.curve = Hy2dCurve(std::move(points));
  return true;
}

// A name, or a scan code 1..255 as a number (0 is no key; "0" names the key 0).
bool ParseKey(std::string_view t, HyValue& value, std::string&) {
  int code = HyKeyCodeFromName(t);
  int number = 0;
  // Names come first: a digit that names a key gives that key's code, and only a text that names
  // none is tried as a number.
  if (code < 0 && ParseNumber(t, number) && number >= 1 && number <= 255) code = number;
  value.i = code;
  return code >= 0;
}

// An object of the scene by name, of the kind's class; an empty string is no object.
bool ParseObject(const HyParameterType& type, std::string_view t, const HyObjectResolver& resolve, HyValue& value,
                 std::string& why) {
  if (t.empty()) return true;
  // Without a resolver every non-empty name is reported as no such object.
  HyBeObject* object = resolve ? resolve(t) : nullptr;
  value.object = object;
  const bool entity = type.kind == HyValueKind::Entity;
  if (!object) {
    why = " (no such object)";
    return false;
  }
  if (!HyIsChildClassOf(object, entity ? HYCID_3DENTITY : HYCID_CAMERA)) {
    why = entity ? " (not a 3D entity)" : " (not a camera)";
    return false;
  }
  return true;
}

// A label of the type (in any case; a label listed twice reads as its last
// value), or the number of one.
bool ParseEnum(const HyParameterType& type, std::string_view t, HyValue& value) {
  for (auto label = type.labels.rbegin(); label != type.labels.rend(); ++label)
    if (HySameIgnoringCase(label->label, t)) return value.i = label->value, true;
  // Reached only when no label matches, so a label that looks like a number wins over the value of
  // that number.
  int number = 0;
  if (!ParseNumber(t, number)) return false;
  for (const HyEnumLabel& label : type.labels)
    if (label.value == number) return value.i = number, true;
  return false;
}

ParseStep StepOf(HyValueKind kind) {
  switch (kind) {
    case HyValueKind::Float: return ParseFloat;
    case HyValueKind::Int: return ParseInt;
    case HyValueKind::Bool: return ParseBool;
    case HyValueKind::Angle: return ParseAngle;
    case HyValueKind::Percentage: return ParsePercentage;
    case HyValueKind::Color: return ParseColor;
    case HyValueKind::Vector: return ParseVector;
    case HyValueKind::Curve: return ParseCurve;
    case HyValueKind::Key: return ParseKey;
    default: return nullptr;  // the kinds that need the type or the scene
  }
}

}  // namespace

// On failure out keeps its old value and only error is written; on success error is left alone.
// This lets the steps leave a half-filled value behind when they fail.
bool HyParameterHost::Parse(const HyParameterManager&, const HyParameterType& type, std::string_view text, HyValue& out,
                            std::string& error, const HyObjectResolver& resolve) {
  HyValue value;
  value.kind = type.kind;
  const std::string_view t = Trim(text);
  std::string why;
  bool ok = false;
  if (const ParseStep step = StepOf(type.kind)) ok = step(t, value, why);
  else if (type.kind == HyValueKind::Enum) ok = ParseEnum(type, t, value);
  else ok = ParseObject(type, t, resolve, value, why);
  if (!ok) {
    // Quotes the text as given, before trimming, for example: "maybe" is not a valid Boolean
    // (expected TRUE or FALSE).
    error = std::string("\"").append(text).append("\" is not a valid ").append(type.name).append(why);
    return false;
  }
  out = std::move(value);
  return true;
}

// The type's kind, not the value's own, decides which member is read, so the two must match.
std::string HyParameterHost::Format(const HyParameterManager&, const HyParameterType& type, const HyValue& value) {
  switch (type.kind) {
    case HyValueKind::Float: return FloatText(value.f);
    case HyValueKind::Int: return std::to_string(value.i);
    case HyValueKind::Bool: return value.i ? "TRUE" : "FALSE";
    case HyValueKind::Angle: {
      const double degrees = value.f * 180.0 / kPi;
      // Whole turns beyond an int (or a non-finite angle) stay in the degrees.
      const double whole = std::trunc(degrees / 360.0);
      const int turns = std::abs(whole) <= std::numeric_limits<int>::max() ? static_cast<int>(whole) : 0;
      // trunc rounds toward zero, so turns and remainder share a sign and ParseAngle's sum
      // restores the angle: 450 degrees gives 1 turn and 90, -450 gives -1 and -90.
      return std::to_string(turns) + ":" + ScaledText(degrees - turns * 360.0);
    }
    // The product is a double that ScaledText rounds back to a float, which hides the float's own
    // error: 0.1f gives 10.00000015 and is written as "10".
    case HyValueKind::Percentage: return ScaledText(value.f * 100.0);
    case HyValueKind::Color:
      return FloatText(value.c.r * 255.0f) + "," + FloatText(value.c.g * 255.0f) + "," + FloatText(value.c.b * 255.0f) +
             "," + FloatText(value.c.a * 255.0f);
    case HyValueKind::Vector: return FloatText(value.v.x) + "," + FloatText(value.v.y) + "," + FloatText(value.v.z);
    case HyValueKind::Curve: {
      std::string text;
      for (const Hy2dPoint& p : value.curve.Points()) {
        // Goes before every point but the first, so no trailing ';' is written for ParseCurve to
        // refuse. A curve without points gives an empty text, which it accepts.
        if (!text.empty()) text += ';';
        text += FloatText(p.x) + "," + FloatText(p.y);
      }
      return text;
    }
    case HyValueKind::Key: {
      const std::string_view name = HyKeyNameFromCode(value.i);
      // A code without a name is written as its number, which ParseKey reads back for 1 to 255.
      return name.empty() ? std::to_string(value.i) : std::string(name);
    }
    case HyValueKind::Entity:
    // No object gives an empty text, which ParseObject accepts as no object.
    case HyValueKind::Camera: return value.object ? value.object->GetName() : std::string();
    case HyValueKind::Enum:
      // When labels share a value the first one listed is written: with "A=1,B=1", a value read
      // from "B" comes out as "A".
      for (const HyEnumLabel& label : type.labels)
        if (label.value == value.i) return label.label;
      return std::to_string(value.i);
  }
  return {};
}
