#include "player/render/Hud.h"

#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>
#include <imgui_stdlib.h>

#include <algorithm>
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

// The window asks SDL for a compatibility context without naming a version,
// which SDL requests as OpenGL 2.1: its shading language is GLSL 1.20, which
// the newer compatibility contexts drivers hand out still take.
constexpr char kGlslVersion[] = "#version 120";

const ImVec4 kErrorColor{1.0f, 0.35f, 0.3f, 1.0f};

// A field's key: the behaviour's id, then p (input parameter) or s (setting), then the name.
std::string FieldKey(const std::string& behavior, bool setting, const std::string& name) {
  return behavior + (setting ? "/s/" : "/p/") + name;
}

// The names of the behaviour's inputs that are on, comma-separated ("-" for none).
std::string ActiveInputs(const HyBehavior& behavior) {
  std::string names;
  for (int i = 0; i < behavior.GetInputCount(); ++i)
    if (behavior.IsInputActive(i)) names += (names.empty() ? "" : ", ") + behavior.GetInputName(i);
  return names.empty() ? "-" : names;
}

}  // namespace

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
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT: return shown_ && io.WantCaptureKeyboard;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL: return shown_ && io.WantCaptureMouse;
    default: return false;
  }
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
  if (open_ && (shown_ || backdrop)) DrawFrame(context, scene, status, backdrop);
  pressed_.clear();
  for (const SDL_Event& release : std::exchange(released_, {})) PassKey(release);
}

void Hud::DrawFrame(HyHostContext& context, const Scene& scene, const HudStatus& status, bool backdrop) {
  places_.clear();
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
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
  ImGui::SetNextWindowSize(ImVec2(std::min(380.0f, display.x - 16), std::min(440.0f, display.y - 16)),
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
              static_cast<double>(status.frame) * static_cast<double>(status.frame_time_ms) / 1000.0,
              static_cast<double>(ImGui::GetIO().Framerate), paused_ ? "   paused" : "");
  ImGui::TextDisabled("F1 display  F5 pause  F6 step  F8 restart  Ctrl+S save");
  if (!status.error.empty()) ErrorText(status.error, "/error");
  if (!status.note.empty()) ImGui::TextWrapped("%s", status.note.c_str());
  if (status.edits > 0) ImGui::Text("%d edit%s since the start", status.edits, status.edits == 1 ? "" : "s");

  HyHostRenderContext& render = context.RenderContext();
  const HyCamera* active = render.GetActiveCamera();
  if (ImGui::BeginCombo("camera", active ? active->GetName().c_str() : "(none)")) {
    for (const auto& object : context.Scene().Objects()) {
      if (!HyIsChildClassOf(object.get(), HYCID_CAMERA)) continue;
      auto* camera = static_cast<HyCamera*>(object.get());
      if (ImGui::Selectable(camera->GetName().c_str(), camera == active)) render.SetActiveCamera(camera);
    }
    ImGui::EndCombo();
  }
  for (const auto& [id, behavior] : scene.behaviors) DrawBehavior(context, id, *behavior);
  ImGui::End();
}

void Hud::DrawBehavior(HyHostContext& context, const std::string& id, const HyBehavior& behavior) {
  const std::string header = id + "  (" + behavior.Prototype().GetName() + ")###" + id;
  const bool open = ImGui::CollapsingHeader(header.c_str());
  KeepPlace(id);
  if (!open) return;
  ImGui::PushID(id.c_str());
  ImGui::Text("inputs on: %s", ActiveInputs(behavior).c_str());
  std::string fired;
  if (fired_frame_ == context.FrameNumber() - 1)
    if (const auto it = fired_.find(&behavior); it != fired_.end())
      for (const int output : it->second) fired += (fired.empty() ? "" : ", ") + behavior.GetOutputName(output);
  ImGui::Text("fired: %s   result: %d", fired.empty() ? "-" : fired.c_str(), context.LastResult(behavior));
  const HyParameterManager& types = *context.GetParameterManager();
  const auto inputs = behavior.InParameters();
  for (std::size_t i = 0; i < inputs.size(); ++i)
    DrawField(types, id, inputs[i], false, HyBehaviorHost::InParameterSource(behavior, static_cast<int>(i)) != nullptr);
  for (const HyParameterSlot& local : behavior.Locals())
    if (local.IsSetting()) DrawField(types, id, local, true, false);
  ImGui::PopID();
}

void Hud::DrawField(const HyParameterManager& types, const std::string& id, const HyParameterSlot& slot, bool setting,
                    bool linked) {
  const std::string key = FieldKey(id, setting, slot.Name());
  std::string& text = fields_[key];
  // While not typed in, a field follows the value (a block or an event may change it).
  if (typing_ != key) {
    const HyParameterType* type = types.Find(slot.Type());
    text = type && slot.HasValue() ? types.Format(*type, slot.Value()) : std::string();
  }
  std::string label = slot.Name() + (setting ? " (setting)" : linked ? " (linked)" : "");
  label += "##" + key;
  if (ImGui::InputText(label.c_str(), &text, ImGuiInputTextFlags_EnterReturnsTrue))
    edits_.push_back({id, setting, slot.Name(), text});
  KeepPlace(key);
  if (ImGui::IsItemActive()) typing_ = key;
  else if (typing_ == key) typing_.clear();
  if (const auto it = errors_.find(key); it != errors_.end()) ErrorText(it->second, key + "/error");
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
    if (const auto state = command.find("state"); state != command.end() && state->is_string())
      WriteState(state->get<std::string>(), status);
  }
}

void Hud::WriteState(const std::string& path, const HudStatus& status) const {
  Json errors = Json::object();
  for (const auto& [key, error] : errors_) errors[key] = error;
  Json places = Json::object();
  for (const auto& [key, place] : places_) places[key] = place;
  const Json state = {{"frame", status.frame},  {"shown", shown_},        {"paused", paused_},
                      {"drawn", drawn_},        {"edits", status.edits},  {"error", status.error},
                      {"field_errors", errors}, {"window", Json(place_)}, {"places", places}};
  OutputFiles files;
  std::string error;
  const int fd = files.Add(path, error);
  if (fd < 0) return;
  FdStream file(fd);
  file << state.dump() << "\n";
  if (file.Drain()) files.Commit(error);
}
