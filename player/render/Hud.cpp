#include "player/render/Hud.h"
#include "HyPrototypeHost.h"
#include "HyParameterHost.h"
#include "HyParameterSlotHost.h"

#include <GLES3/gl3.h>
#include <SDL2/SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "player/output/FdStream.h"
#include "player/output/OutputFiles.h"
#include "HyBehaviorHost.h"

namespace {

using Json = nlohmann::ordered_json;

// The window's context is OpenGL ES 3.0, whose shading language is GLSL ES 3.00.
constexpr char kGlslVersion[] = "#version 300 es";

const ImVec4 kErrorColor{1.0f, 0.35f, 0.3f, 1.0f};

// A field's key: the behaviour's id, then p (input parameter) or s (setting), then the name.
std::string FieldKey(const std::string& behavior, bool setting, const std::string& name) {
  return behavior + (setting ? "/s/" : "/p/") + name;
}

constexpr char kKeysHelp[] = "F1 display  F2 director  F3 guides  F5 pause  F6 step  F8 restart  Ctrl+S save";
constexpr float kDegreesPerRadian = 57.29577951f;
constexpr float kDragWidth = 90.0f;       // pixels: a drag slider beside a number's text field
constexpr float kFieldMinWidth = 150.0f;  // pixels: the text field at the display's first size

// A field's label: its name, and what it is when it is not a plain input.
std::string FieldLabel(const HyParameterSlot& slot, bool setting, bool linked) {
  return HyParameterSlotHost::Name(slot) + (setting ? " (setting)" : linked ? " (linked)" : "");
}

// Whether the behaviour runs now: an input on, or called again next frame.
bool Running(const HyHostContext& context, const HyBehavior& behavior) {
  return HyBehaviorHost::AnyInputActive(behavior) || context.LastResult(behavior) == HYBR_ACTIVATENEXTFRAME;
}

// The kinds a drag slider edits, and the unit the slider shows them in.
struct DragKind {
  HyValueKind kind;
  float scale;         // shown value per stored value
  const char* format;  // of the shown value
};
constexpr DragKind kDragKinds[] = {
    {HyValueKind::Float, 1.0f, "%.3f"},
    {HyValueKind::Angle, kDegreesPerRadian, "%.1f deg"},
    {HyValueKind::Percentage, 100.0f, "%.1f %%"},
};

const DragKind* DragKindOf(HyValueKind kind) {
  for (const DragKind& d : kDragKinds)
    if (d.kind == kind) return &d;
  return nullptr;
}

}  // namespace

Hud::CameraReadout Hud::ReadCamera(const HyCamera& camera) {
  CameraReadout r;
  r.name = camera.GetName();
  camera.GetPosition(&r.position);
  camera.GetAxes(&r.forward, nullptr, nullptr);
  r.forward = {r.forward.x + 0.0f, r.forward.y + 0.0f, r.forward.z + 0.0f};  // -0 shown as 0
  r.fovDegrees = camera.GetFieldOfView() * kDegreesPerRadian;
  return r;
}

Hud::Hud() = default;

Hud::~Hud() {
  if (!open_) return;
  if (backdrop_) glDeleteTextures(1, &backdrop_);
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
}

std::string Hud::Open(SDL_Window* window) {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no imgui.ini left in the working directory
  io.LogFilename = nullptr;
  ImGui::StyleColorsDark();
  if (!ImGui_ImplSDL2_InitForOpenGL(window, nullptr)) {
    ImGui::DestroyContext();
    return "cannot set up the display on the window";
  }
  if (!ImGui_ImplOpenGL3_Init(kGlslVersion)) {
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    return "cannot set up the display's OpenGL drawing";
  }
  open_ = true;
  return {};
}

void Hud::PassKey(const SDL_Event& event) {
  ImGui_ImplSDL2_ProcessEvent(&event);
  // The backend reads the modifiers as they are now, after every queued
  // event; the event's own are those held when the key went down or up.
  ImGuiIO& io = ImGui::GetIO();
  const Uint16 mod = event.key.keysym.mod;
  io.KeyShift = (mod & KMOD_SHIFT) != 0;
  io.KeyCtrl = (mod & KMOD_CTRL) != 0;
  io.KeyAlt = (mod & KMOD_ALT) != 0;
  io.KeySuper = (mod & KMOD_GUI) != 0;
}

bool Hud::TakeEvent(const SDL_Event& event) {
  if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
    // Dear ImGui sees a key as held or not when a frame starts: a key
    // pressed and released between two frames (a quick tap of Enter on a
    // slow frame) would never be seen, so its release waits for the frame.
    const SDL_Scancode code = event.key.keysym.scancode;
    if (event.type == SDL_KEYUP && pressed_.count(code)) released_.push_back(event);
    else PassKey(event);
    if (event.type == SDL_KEYDOWN) pressed_.insert(code);
  } else {
    ImGui_ImplSDL2_ProcessEvent(&event);
  }
  TrackMouse(event);
  if (event.type == SDL_KEYDOWN) {
    const SDL_Keysym& key = event.key.keysym;
    const bool first = !event.key.repeat;
    switch (key.scancode) {
      case SDL_SCANCODE_F1:
        if (first) shown_ = !shown_;
        return true;
      case SDL_SCANCODE_F5:
        if (first) paused_ = !paused_;
        return true;
      case SDL_SCANCODE_F6:
        if (first && paused_) step_ = true;
        return true;
      case SDL_SCANCODE_F8:
        if (first) restart_ = true;
        return true;
      case SDL_SCANCODE_S:
        if (!(key.mod & KMOD_CTRL)) break;
        if (first) save_ = true;
        return true;
      default: break;
    }
  }
  const ImGuiIO& io = ImGui::GetIO();
  switch (event.type) {
    // Esc goes to the display only to cancel typing in a field: an item
    // active for a frame (as one may be as the window gains the focus) does
    // not keep Esc from freeing the mouse or ending the run.
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (event.key.keysym.scancode == SDL_SCANCODE_ESCAPE && typing_.empty()) return false;
      return shown_ && io.WantCaptureKeyboard;
    case SDL_TEXTINPUT: return shown_ && io.WantCaptureKeyboard;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL: return shown_ && io.WantCaptureMouse;
    default: return false;
  }
}

void Hud::TrackMouse(const SDL_Event& event) {
  switch (event.type) {
    case SDL_MOUSEMOTION: mouse_ = {static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)}; break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const int button = event.button.button == SDL_BUTTON_LEFT     ? 0
                         : event.button.button == SDL_BUTTON_RIGHT  ? 1
                         : event.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                    : -1;
      if (button < 0) break;
      if (event.type == SDL_MOUSEBUTTONUP) {
        buttons_held_ &= ~(1u << button);
        break;
      }
      buttons_held_ |= 1u << button;
      buttons_pressed_ |= 1u << button;
      mouse_ = {static_cast<float>(event.button.x), static_cast<float>(event.button.y)};
      break;
    }
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_LEAVE) mouse_.reset();
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) buttons_held_ = 0;
      break;
    default: break;
  }
}

void Hud::PassMouse() {
  // The backend asks the window system where the pointer is and which
  // buttons are down, which under X answers with where a button was pressed
  // for as long as it is held (a drag never moves) and may still report it
  // down once let go: the pointer and the buttons are as the window's events
  // left them. A button pressed and let go since the last frame is down for
  // this one, so a quick click is seen.
  ImGuiIO& io = ImGui::GetIO();
  if (mouse_) io.MousePos = ImVec2((*mouse_)[0], (*mouse_)[1]);
  for (unsigned b = 0; b < 3; ++b) io.MouseDown[b] = ((buttons_held_ | buttons_pressed_) >> b) & 1u;
  buttons_pressed_ = 0;
}

bool Hud::TakeFrame() {
  if (!paused_) return true;
  return std::exchange(step_, false);
}

void Hud::FieldError(const Edit& edit, const std::string& error) {
  const std::string key = FieldKey(edit.behavior, edit.setting, edit.name);
  if (error.empty()) errors_.erase(key);
  else errors_[key] = error;
}

void Hud::SceneChanged() {
  fields_.clear();
  errors_.clear();
  typing_.clear();
  fired_.clear();
  fired_frame_ = -1;
  edits_.clear();
}

void Hud::OnOutputFired(int frame, const HyBehavior& behavior, int output) {
  if (frame != fired_frame_) {
    fired_.clear();
    fired_frame_ = frame;
  }
  fired_[&behavior].push_back(output);
}

void Hud::SetBackdrop(const RgbaImage& picture) {
  if (!backdrop_) glGenTextures(1, &backdrop_);
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  glBindTexture(GL_TEXTURE_2D, backdrop_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, picture.width, picture.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               picture.pixels.data());
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  have_backdrop_ = true;
}

void Hud::Draw(HyHostContext& context, const Scene& scene, const HudStatus& status, bool ran) {
  const bool backdrop = !ran && have_backdrop_;
  drawn_ = 0;
  const HyCamera* live = context.RenderContext().GetActiveCamera();
  camera_ = live ? std::optional(ReadCamera(*live)) : std::nullopt;
  if (open_ && (shown_ || backdrop)) DrawFrame(context, scene, status, backdrop);
  pressed_.clear();
  for (const SDL_Event& release : std::exchange(released_, {})) PassKey(release);
}

void Hud::DrawFrame(HyHostContext& context, const Scene& scene, const HudStatus& status, bool backdrop) {
  places_.clear();
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  PassMouse();
  ImGui::NewFrame();
  if (backdrop) {
    // The picture's rows run top to bottom, as the display's do. ImGui's
    // OpenGL backend takes the texture's name as its pointer-sized id.
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    ImGui::GetBackgroundDrawList()->AddImage(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(backdrop_)),
                                             ImVec2(0, 0), size);
  }
  if (shown_) DrawWindow(context, scene, status);
  ImGui::Render();
  ImDrawData* data = ImGui::GetDrawData();
  drawn_ = data->TotalVtxCount;
  ImGui_ImplOpenGL3_RenderDrawData(data);
}

void Hud::DrawWindow(HyHostContext& context, const Scene& scene, const HudStatus& status) {
  ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_FirstUseEver);
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  // First shown wide enough for the keys' line and for every field's label
  // beside a usable field; narrowed, the line wraps and the fields give way.
  label_width_ = WidestLabel(scene);
  const ImGuiStyle& style = ImGui::GetStyle();
  const float wanted =
      std::max(ImGui::CalcTextSize(kKeysHelp).x, label_width_ + style.ItemSpacing.x + kFieldMinWidth + kDragWidth) +
      2 * style.WindowPadding.x + style.ScrollbarSize;
  ImGui::SetNextWindowSize(ImVec2(std::min(std::max(380.0f, wanted), display.x - 16), std::min(440.0f, display.y - 16)),
                           ImGuiCond_FirstUseEver);
  // A window made very small pushes the display past its top left corner,
  // where its title bar can no longer be grabbed: it comes back with room.
  if (place_[0] < 0 || place_[1] < 0)
    ImGui::SetNextWindowPos(ImVec2(std::max(place_[0], 0.0f), std::max(place_[1], 0.0f)));
  ImGui::SetNextWindowBgAlpha(0.8f);
  const bool open = ImGui::Begin("hyplay");
  const ImVec2 at = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
  place_ = {at.x, at.y, size.x, size.y};
  if (!open) {
    ImGui::End();
    return;
  }
  ImGui::Text("frame %d   %.2f s   %.0f fps%s", status.frame,
              static_cast<double>(status.frame) * static_cast<double>(status.frameTimeMs) / 1000.0,
              static_cast<double>(ImGui::GetIO().Framerate), paused_ ? "   paused" : "");
  if (paused_) DrawFrameSlider(status);
  ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
  ImGui::TextWrapped("%s", kKeysHelp);
  ImGui::PopStyleColor();
  KeepPlace("/keys");
  if (!status.error.empty()) ErrorText(status.error, "/error");
  if (!status.note.empty()) ImGui::TextWrapped("%s", status.note.c_str());
  if (status.edits > 0) ImGui::Text("%d edit%s since the start", status.edits, status.edits == 1 ? "" : "s");

  HyHostRenderContext& render = context.RenderContext();
  const HyCamera* active = render.GetActiveCamera();
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted("live camera");
  ImGui::SameLine();
  ImGui::SetNextItemWidth(-1.0f);
  if (ImGui::BeginCombo("##live camera", active ? active->GetName().c_str() : "(none)")) {
    for (const auto& object : context.Scene().Objects()) {
      if (!HyIsChildClassOf(object.get(), HYCID_CAMERA)) continue;
      auto* camera = static_cast<HyCamera*>(object.get());
      if (ImGui::Selectable(camera->GetName().c_str(), camera == active)) render.SetActiveCamera(camera);
    }
    ImGui::EndCombo();
  }
  if (camera_) {
    const CameraReadout& r = *camera_;
    ImGui::Text("position  %.2f, %.2f, %.2f", static_cast<double>(r.position.x), static_cast<double>(r.position.y),
                static_cast<double>(r.position.z));
    ImGui::Text("forward   %.3f, %.3f, %.3f", static_cast<double>(r.forward.x), static_cast<double>(r.forward.y),
                static_cast<double>(r.forward.z));
    ImGui::Text("field of view  %.1f deg (horizontal)", static_cast<double>(r.fovDegrees));
  }
  for (const auto& [id, behavior] : scene.behaviors) DrawBehavior(context, id, *behavior);
  ImGui::End();
}

void Hud::DrawBehavior(HyHostContext& context, const std::string& id, const HyBehavior& behavior) {
  const std::string header = id + "  (" + HyPrototypeHost::GetName(HyBehaviorHost::Prototype(behavior)) + ")###" + id;
  const bool open = ImGui::CollapsingHeader(header.c_str());
  KeepPlace(id);
  if (!open) return;
  ImGui::PushID(id.c_str());
  std::string fired;
  if (fired_frame_ == context.FrameNumber() - 1)
    if (const auto it = fired_.find(&behavior); it != fired_.end())
      for (const int output : it->second)
        fired += (fired.empty() ? "" : ", ") + HyBehaviorHost::GetOutputName(behavior, output);
  const HyBeObject* owner = behavior.GetTarget();
  ImGui::Text("%s%s%s", Running(context, behavior) ? "running" : "idle",
              owner ? (" on " + owner->GetName()).c_str() : "", fired.empty() ? "" : ("; fired " + fired).c_str());
  const HyParameterManager& types = *context.GetParameterManager();
  const auto inputs = HyBehaviorHost::InParameters(behavior);
  // Labels in a column as wide as the widest, fields in the rest.
  if (ImGui::BeginTable("fields", 2, ImGuiTableFlags_SizingFixedFit)) {
    ImGui::TableSetupColumn("label", ImGuiTableColumnFlags_WidthFixed, label_width_);
    ImGui::TableSetupColumn("field", ImGuiTableColumnFlags_WidthStretch);
    for (std::size_t i = 0; i < inputs.size(); ++i)
      DrawField(types, id, inputs[i], false,
                HyBehaviorHost::InParameterSource(behavior, static_cast<int>(i)) != nullptr);
    for (const HyParameterSlot& local : HyBehaviorHost::Locals(behavior))
      if (HyParameterSlotHost::IsSetting(local)) DrawField(types, id, local, true, false);
    ImGui::EndTable();
  }
  ImGui::PopID();
}

void Hud::DrawField(const HyParameterManager& types, const std::string& id, const HyParameterSlot& slot, bool setting,
                    bool linked) {
  const std::string key = FieldKey(id, setting, HyParameterSlotHost::Name(slot));
  std::string& text = fields_[key];
  // While not typed in, a field follows the value (a block or an event may change it).
  if (typing_ != key) {
    const HyParameterType* type = HyParameterHost::Find(types, HyParameterSlotHost::Type(slot));
    text = type && HyParameterSlotHost::HasValue(slot)
               ? HyParameterHost::Format(types, *type, HyParameterSlotHost::Value(slot))
               : std::string();
  }
  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(FieldLabel(slot, setting, linked).c_str());
  KeepPlace(key + "/label");
  ImGui::TableNextColumn();
  const DragKind* drag = HyParameterSlotHost::HasValue(slot) ? DragKindOf(slot.Kind()) : nullptr;
  ImGui::SetNextItemWidth(drag ? -(kDragWidth + ImGui::GetStyle().ItemSpacing.x) : -1.0f);
  const std::string field = "##" + key;
  if (ImGui::InputText(field.c_str(), &text, ImGuiInputTextFlags_EnterReturnsTrue))
    edits_.push_back({id, setting, HyParameterSlotHost::Name(slot), text});
  KeepPlace(key);
  if (ImGui::IsItemActive()) typing_ = key;
  else if (typing_ == key) typing_.clear();
  if (drag) {
    // Dragged, the value changes every frame it moves, each change an edit
    // as if its text had been entered.
    ImGui::SameLine();
    ImGui::SetNextItemWidth(kDragWidth);
    HyValue value = HyParameterSlotHost::Value(slot);
    float shown = value.f * drag->scale;
    const float speed = std::max(0.01f, std::fabs(shown) * 0.01f);
    const std::string dragId = "##drag" + key;
    const HyParameterType* type = HyParameterHost::Find(types, HyParameterSlotHost::Type(slot));
    if (ImGui::DragFloat(dragId.c_str(), &shown, speed, 0.0f, 0.0f, drag->format) && type) {
      value.f = shown / drag->scale;
      text = HyParameterHost::Format(types, *type, value);
      edits_.push_back({id, setting, HyParameterSlotHost::Name(slot), text});
    }
    KeepPlace(key + "/drag");
  }
  if (const auto it = errors_.find(key); it != errors_.end()) {
    ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(1);
    ErrorText(it->second, key + "/error");
  }
}

float Hud::WidestLabel(const Scene& scene) const {
  float widest = 0.0f;
  for (const auto& [id, behavior] : scene.behaviors) {
    const auto inputs = HyBehaviorHost::InParameters(*behavior);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      const bool linked = HyBehaviorHost::InParameterSource(*behavior, static_cast<int>(i)) != nullptr;
      widest = std::max(widest, ImGui::CalcTextSize(FieldLabel(inputs[i], false, linked).c_str()).x);
    }
    for (const HyParameterSlot& local : HyBehaviorHost::Locals(*behavior))
      if (HyParameterSlotHost::IsSetting(local))
        widest = std::max(widest, ImGui::CalcTextSize(FieldLabel(local, true, false).c_str()).x);
  }
  return widest;
}

void Hud::DrawFrameSlider(const HudStatus& status) {
  // While dragged the slider only moves; let go, the scene plays again from
  // its start to the frame chosen (Runner replays it).
  if (!sliding_) slider_frame_ = status.frame;
  ImGui::SetNextItemWidth(-ImGui::CalcTextSize("frame").x - ImGui::GetStyle().ItemInnerSpacing.x);
  // From the first frame: before it there is no picture to show.
  const int last = std::max(status.lastFrame, status.frame);
  ImGui::SliderInt("frame", &slider_frame_, std::min(1, last), last, "%d", ImGuiSliderFlags_AlwaysClamp);
  KeepPlace("/frame");
  sliding_ = ImGui::IsItemActive();
  if (ImGui::IsItemDeactivatedAfterEdit() && slider_frame_ != status.frame) seek_ = slider_frame_;
}

void Hud::ErrorText(const std::string& text, const std::string& key) {
  // Wrapped: a load error names the file and the place, longer than the display is wide.
  ImGui::PushStyleColor(ImGuiCol_Text, kErrorColor);
  ImGui::TextWrapped("%s", text.c_str());
  ImGui::PopStyleColor();
  KeepPlace(key);
}

void Hud::KeepPlace(const std::string& key) {
  const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
  places_[key] = {min.x, min.y, max.x - min.x, max.y - min.y};
}

void Hud::ServeTestCommands(const HudStatus& status) {
  const char* path = std::getenv("HYPLAY_TEST_COMMANDS");
  std::error_code ec;
  if (!path || !*path || !std::filesystem::exists(path, ec)) return;
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  in.close();
  std::filesystem::remove(path, ec);
  for (const std::string& line : lines) {
    const Json command = Json::parse(line, nullptr, false);
    if (!command.is_object()) continue;
    if (const auto edit = command.find("edit"); edit != command.end() && edit->is_object()) {
      const std::string behavior = edit->value("behavior", "");
      for (const char* list : {"params", "settings"})
        if (const auto values = edit->find(list); values != edit->end() && values->is_object())
          for (const auto& [name, text] : values->items())
            if (text.is_string()) edits_.push_back({behavior, list[0] == 's', name, text.get<std::string>()});
    }
    if (const auto seek = command.find("seek"); seek != command.end() && seek->is_number_integer())
      seek_ = seek->get<int>();
    if (const auto state = command.find("state"); state != command.end() && state->is_string())
      WriteState(state->get<std::string>(), status);
  }
}

void Hud::WriteState(const std::string& path, const HudStatus& status) const {
  Json errors = Json::object();
  for (const auto& [key, error] : errors_) errors[key] = error;
  Json places = Json::object();
  for (const auto& [key, place] : places_) places[key] = place;
  Json fields = Json::object();
  for (const auto& [key, text] : fields_) fields[key] = text;
  Json camera = nullptr;
  if (camera_) {
    const auto xyz = [](const LuVector& v) { return Json::array({v.x, v.y, v.z}); };
    camera = {{"name", camera_->name},
              {"position", xyz(camera_->position)},
              {"forward", xyz(camera_->forward)},
              {"fov_degrees", camera_->fovDegrees}};
  }
  const Json state = {{"frame", status.frame},  {"last_frame", status.lastFrame},
                      {"shown", shown_},        {"paused", paused_},
                      {"drawn", drawn_},        {"edits", status.edits},
                      {"error", status.error},  {"note", status.note},
                      {"field_errors", errors}, {"fields", fields},
                      {"camera", camera},       {"window", Json(place_)},
                      {"places", places}};
  OutputFiles files;
  std::string error;
  const int fd = files.Add(path, error);
  if (fd < 0) return;
  FdStream file(fd);
  file << state.dump() << "\n";
  if (file.Drain()) files.Commit(error);
}
