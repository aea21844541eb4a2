/*
 * Turns the "behaviors", "links" and "events" parts of a scene into block instances, links between
 * them and a list of timed events. Instances are made first and recorded in the Scene under their
 * ids; links, events and "from" values then find them there, so LoadSceneBehaviors has to run
 * before the other two loaders. Values reads the params, settings and unset of both a new instance
 * and an event's "set": the first are applied at once, the second are stored for the run. Mistakes
 * end the load through Fail with the place in the file, while doubtful but playable scenes add a
 * line to the warnings.
 */
#include "player/scene/SceneBehaviors.h"
#include "HyPrototypeHost.h"
#include "HyBehaviorHost.h"
#include "HyDeclarations.h"
#include "HyParameterHost.h"
#include "HyParameterSlotHost.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "HyText.h"
#include "player/ClassNames.h"
#include "player/Limits.h"
#include "player/scene/SceneJson.h"
#include "player/scene/SceneObjects.h"

using namespace SceneJson;

namespace {

// Builds into the scene given, looking instances up by their id in scene.behaviors.
class BehaviorLoader {
 public:
  BehaviorLoader(HyHostContext& context, Scene& scene) : context_(context), scene_(scene) {}

  // Works in two passes: the first creates all instances, the second gives them their values. The
  // warnings about cameras come between the two, those about long paths after both.
  void LoadBehaviors(const Json& behaviors) {
    if (!behaviors.is_array()) Fail("behaviors", std::string("expected an array, found ") + TypeName(behaviors));
    for (std::size_t i = 0; i < behaviors.size(); ++i) {
      const std::string place = Item("behaviors", i);
      const Json& b = behaviors[i];
      CheckKeys(b, place, {"id", "block", "owner", "version", "params", "settings", "unset"});
      const Json* idJson = Find(b, "id");
      if (!idJson) Fail(Member(place, "id"), "missing: every behavior has an id");
      const std::string id = Name(*idJson, Member(place, "id"));
      // Ends are written "id/Name", so an id such as "a/b" would leave "a/b/Out" open to two
      // readings.
      if (id.find('/') != std::string::npos) Fail(Member(place, "id"), "an id cannot hold \"/\"");
      if (scene_.FindBehavior(id)) Fail(Member(place, "id"), "another behavior already has the id " + Quote(id));
      const Json* blockJson = Find(b, "block");
      if (!blockJson) Fail(Member(place, "block"), "missing: which block is this an instance of?");
      const std::string block = Text(*blockJson, Member(place, "block"));
      const HyObjectDeclaration* declaration = context_.FindDeclaration(block);
      if (!declaration) Fail(Member(place, "block"), NoBlock(block));
      // Without an "owner" key CreateBehavior gets null; the class check below applies only to an
      // owner that is given.
      HyBeObject* owner = nullptr;
      if (const Json* j = Find(b, "owner")) {
        owner = &SceneObjectNamed(*j, Member(place, "owner"), context_.Scene());
        const int needed = HyDeclarationHost::GetCompatibleClassId(*declaration);
        if (!HyIsChildClassOf(owner, needed))
          Fail(Member(place, "owner"),
               Quote(owner->GetName()) + " is " + ClassNamesOf(owner->GetClassId()).withArticle + ", and block " +
                   Quote(block) + " needs " + ClassNamesOf(needed).withArticle + " as its owner");
      }
      // The block's own version is used unless the scene names one, which may be anything from 0
      // to the largest int.
      int version = static_cast<int>(HyDeclarationHost::GetVersion(*declaration));
      if (const Json* j = Find(b, "version")) version = Integer(*j, Member(place, "version"), 0, 0x7FFFFFFF);
      std::string error;
      HyBehavior* behavior = context_.CreateBehavior(*declaration, owner, version, &error);
      // A refusal is pinned on the owner when the scene gives one, else on the behavior as a
      // whole.
      if (!behavior) Fail(Find(b, "owner") ? Member(place, "owner") : place, error);
      // The result needs no check: a taken id was refused above.
      scene_.AddBehavior(id, behavior);
    }
    WarnOfEarlyCameraCorrections();
    // Values come after every instance exists, so "from" may name a later one.
    for (std::size_t i = 0; i < behaviors.size(); ++i) {
      const std::string place = Item("behaviors", i);
      // The same index fits both lists because the first pass added one instance for each entry,
      // in file order, or ended the load. This counts on the scene holding no behaviors
      // beforehand.
      HyBehavior* behavior = scene_.behaviors[i].second;
      bool settingsEdited = false;
      // Values reads the whole entry before the loop starts, so a mistake in the last value means
      // that none of this instance's values are applied. Instances earlier in the file already
      // have theirs.
      for (const SceneValue& value : Values(behaviors[i], place, *behavior, scene_.behaviors[i].first)) {
        ApplySceneValue(value);
        settingsEdited = settingsEdited || value.setting;
      }
      // As the authoring side does when an author edits settings.
      if (settingsEdited) context_.SendMessage(*behavior, HYMSG_SETTINGSEDITED);
    }
    // Has to follow the second pass, because it reads the entity that an input parameter was given
    // there.
    WarnOfLongPaths();
  }

  // One warning for each instance given an entity with more children than its
  // block uses (HyBlockFacts::childrenOf and childLimit).
  void WarnOfLongPaths() {
    const auto& behaviors = scene_.behaviors;
    for (std::size_t i = 0; i < behaviors.size(); ++i) {
      const HyBehavior& behavior = *behaviors[i].second;
      const HyHostContext::BlockFacts& facts = context_.FactsOf(behavior);
      // An empty name means that the block has no such limit to check.
      if (facts.childrenOf.empty()) continue;
      const HyBeObject* object =
          behavior.GetInputParameterObject(HyBehaviorHost::FindInParameter(behavior, facts.childrenOf));
      // The static_cast below relies on this class check.
      if (!HyIsChildClassOf(object, HYCID_3DENTITY)) continue;
      const Hy3dEntity& path = static_cast<const Hy3dEntity&>(*object);
      const std::size_t limit = static_cast<std::size_t>(facts.childLimit);
      // With a limit of 10, an entity with 10 children passes and one with 12 is reported as
      // followed for its "first 10 children of 12".
      if (path.GetChildren().size() <= limit) continue;
      scene_.warnings.push_back(Item("behaviors", i) + ": " + Quote(behaviors[i].first) + " (" +
                                HyPrototypeHost::GetName(HyBehaviorHost::Prototype(behavior)) + ") follows " +
                                Quote(path.GetName()) + "'s first " + std::to_string(limit) + " children of " +
                                std::to_string(path.GetChildren().size()) + "; the rest are left out");
    }
  }

  // One warning for each instance of a block that must run after those that
  // move its camera (HYFACT_RUNS_AFTER_CAMERA_MOVES) when another instance on
  // the same camera follows it, naming the first of those.
  void WarnOfEarlyCameraCorrections() {
    const auto& behaviors = scene_.behaviors;
    for (std::size_t i = 0; i < behaviors.size(); ++i) {
      const HyBehavior& correction = *behaviors[i].second;
      HyBeObject* camera = correction.GetTarget();
      if (!camera || !context_.HasFact(correction, HYFACT_RUNS_AFTER_CAMERA_MOVES)) continue;
      // The search starts just after this instance, and for the last one the range is empty. Any
      // later block on the same camera counts, whether or not it moves it: for targets A, B, A, A
      // with the correction first, the third is named and the fourth is not.
      const auto later = std::find_if(behaviors.begin() + static_cast<std::ptrdiff_t>(i) + 1, behaviors.end(),
                                      [camera](const auto& b) { return b.second->GetTarget() == camera; });
      if (later == behaviors.end()) continue;
      scene_.warnings.push_back(
          Item("behaviors", i) + ": " + Quote(behaviors[i].first) + " (" +
          HyPrototypeHost::GetName(HyBehaviorHost::Prototype(correction)) + ") runs before " + Quote(later->first) +
          " on the same camera " + Quote(camera->GetName()) +
          ", so it does not see where that one moves it; list it after the blocks that move its camera");
    }
  }

  // Links are made in file order, and the first one that cannot be made ends the load; those
  // before it stay in the context.
  void LoadLinks(const Json& links) {
    if (!links.is_array()) Fail("links", std::string("expected an array, found ") + TypeName(links));
    for (std::size_t i = 0; i < links.size(); ++i) {
      const std::string place = Item("links", i);
      const Json& l = links[i];
      CheckKeys(l, place, {"from", "to", "delay"});
      const Json* from = Find(l, "from");
      const Json* to = Find(l, "to");
      if (!from) Fail(Member(place, "from"), "missing: \"id/Output\" the link starts from");
      if (!to) Fail(Member(place, "to"), "missing: \"id/Input\" the link leads to");
      // Both ends are taken apart before either is looked up, so a malformed "to" is reported
      // ahead of an unknown id in "from".
      const auto [fromId, outputName] = SplitEnd(*from, Member(place, "from"));
      const auto [toId, inputName] = SplitEnd(*to, Member(place, "to"));
      HyBehavior& source = Behavior(fromId, Member(place, "from"));
      HyBehavior& target = Behavior(toId, Member(place, "to"));
      // Link takes indices, not names, so the names are turned into positions here; a negative one
      // means that the instance has no such output.
      const int output = HyBehaviorHost::FindOutput(source, outputName);
      if (output < 0) Fail(Member(place, "from"), NoTrigger(fromId, source, false, outputName));
      const int input = HyBehaviorHost::FindInput(target, inputName);
      if (input < 0) Fail(Member(place, "to"), NoTrigger(toId, target, true, inputName));
      int delay = 0;
      if (const Json* j = Find(l, "delay")) delay = Integer(*j, Member(place, "delay"), 0, 1000000);
      std::string error;
      // Both ends are known to exist by now, so a refusal from the host concerns the link as a
      // whole and is placed there.
      if (!context_.Link(&source, output, &target, input, delay, &error)) Fail(place, error);
    }
  }

  // Resolves ids and parses values now, so that a misspelt one stops the load and not the run.
  // Nothing is applied here: the events only hold pointers to the instances and wait for their
  // frame.
  void LoadEvents(const Json& events) {
    if (!events.is_array()) Fail("events", std::string("expected an array, found ") + TypeName(events));
    for (std::size_t i = 0; i < events.size(); ++i) {
      const std::string place = Item("events", i);
      const Json& e = events[i];
      CheckKeys(
          e, place,
          {"frame", "activate", "deactivate", "keys_down", "keys_up", "mouse", "joystick", "set", "message", "move"});
      SceneEvent event;
      event.place = place;
      const Json* frame = Find(e, "frame");
      if (!frame) Fail(Member(place, "frame"), "missing: the frame the event happens at");
      event.frame = Integer(*frame, Member(place, "frame"), 0, kMaxFrames);
      // Records that some key besides "frame" was present, whatever its list holds; an event with
      // "frame" alone is refused at the end of the loop.
      bool any = false;
      // The comma joins both assignments into one statement, so any is set only when the key is
      // there. The lines like it below work the same way.
      if (const Json* j = Find(e, "activate")) event.activate = Triggers(*j, Member(place, "activate")), any = true;
      if (const Json* j = Find(e, "deactivate"))
        event.deactivate = Triggers(*j, Member(place, "deactivate")), any = true;
      if (const Json* j = Find(e, "keys_down")) event.keysDown = KeyList(*j, Member(place, "keys_down")), any = true;
      if (const Json* j = Find(e, "keys_up")) event.keysUp = KeyList(*j, Member(place, "keys_up")), any = true;
      if (const Json* j = Find(e, "mouse")) {
        const std::string mousePlace = Member(place, "mouse");
        if (!j->is_array() || j->size() < 2 || j->size() > 3) Fail(mousePlace, "expected [dx, dy] or [dx, dy, wheel]");
        // The wheel is optional and counts as no turn when left out: [3, -2] becomes (3, -2, 0).
        event.mouse = LuVector{Float((*j)[0], Item(mousePlace, 0)), Float((*j)[1], Item(mousePlace, 1)),
                               j->size() == 3 ? Float((*j)[2], Item(mousePlace, 2)) : 0.0f};
        any = true;
      }
      if (const Json* j = Find(e, "joystick")) event.joystick = Joystick(*j, Member(place, "joystick")), any = true;
      if (const Json* j = Find(e, "set")) {
        const std::string setPlace = Member(place, "set");
        CheckKeys(*j, setPlace, {"behavior", "params", "settings", "unset"});
        const Json* idJson = Find(*j, "behavior");
        if (!idJson) Fail(Member(setPlace, "behavior"), "missing: the id of the behavior to change");
        const std::string id = Text(*idJson, Member(setPlace, "behavior"));
        HyBehavior& behavior = Behavior(id, Member(setPlace, "behavior"));
        event.setBehavior = &behavior;
        // Reads the same three lists as a behavior's own entry, but keeps the result in the event
        // in place of applying it.
        event.set = Values(*j, setPlace, behavior, id);
        // Unsetting a setting counts as an edit too, since such a value also carries the setting
        // flag.
        for (const SceneValue& v : event.set) event.settingsEdited = event.settingsEdited || v.setting;
        any = true;
      }
      if (const Json* j = Find(e, "message")) {
        const std::string messagePlace = Member(place, "message");
        CheckKeys(*j, messagePlace, {"behavior", "code"});
        // Without a "behavior" key the pointer stays null, which addresses every instance; the
        // code has no default and must be given.
        SceneEvent::Message message;
        if (const Json* id = Find(*j, "behavior"))
          message.behavior = &Behavior(Text(*id, Member(messagePlace, "behavior")), Member(messagePlace, "behavior"));
        const Json* code = Find(*j, "code");
        if (!code) Fail(Member(messagePlace, "code"), "missing: the message number");
        message.code = Integer(*code, Member(messagePlace, "code"), 0, 0x7FFFFFFF);
        event.message = message;
        any = true;
      }
      if (const Json* j = Find(e, "move"))
        event.move = LoadSceneMove(*j, Member(place, "move"), context_.Scene()), any = true;
      if (!any)
        Fail(place,
             "the event does nothing: give activate, deactivate, keys_down, keys_up, mouse, joystick, set, "
             "message or move");
      scene_.events.push_back(std::move(event));
    }
    // The file may list events in any order, but the run needs them by frame. The sort has to be
    // stable so that events of one frame keep their file order: frames 5, 2, 5 become 2, 5, 5 with
    // the first 5 still ahead of the second.
    std::stable_sort(scene_.events.begin(), scene_.events.end(),
                     [](const SceneEvent& a, const SceneEvent& b) { return a.frame < b.frame; });
  }

 private:
  // Names are exact; one that differs only in case is offered, else the command that lists them all.
  std::string NoBlock(const std::string& block) const {
    const std::string problem = "no loaded plug-in declares a block named " + Quote(block);
    // Reached only after the exact lookup has failed, so a match here differs from the name given
    // in case alone.
    for (const HyObjectDeclaration* d : context_.Declarations())
      if (HySameIgnoringCase(HyDeclarationHost::GetName(*d), block))
        return problem + "; did you mean " + Quote(HyDeclarationHost::GetName(*d)) + "?";
    return problem + " (hyplay blocks lists those there are)";
  }

  // "behavior "f" has no input "Inn" (its inputs: "In")": what it has, so a misspelt name shows at once.
  static std::string NoTrigger(const std::string& id, const HyBehavior& behavior, bool input, const std::string& name) {
    const std::string kind = input ? "input" : "output";
    const int count = input ? behavior.GetInputCount() : behavior.GetOutputCount();
    std::string names;
    // The separator goes before every name but the first; with no names at all the message says
    // "none".
    for (int i = 0; i < count; ++i)
      names += (i ? ", " : "") +
               Quote(input ? HyBehaviorHost::GetInputName(behavior, i) : HyBehaviorHost::GetOutputName(behavior, i));
    return "behavior " + Quote(id) + " has no " + kind + " " + Quote(name) + " (its " + kind +
           "s: " + (count ? names : "none") + ")";
  }

  // Gives a reference, so callers need no null check: an unknown id ends the load at the place
  // passed in.
  HyBehavior& Behavior(const std::string& id, const std::string& place) const {
    HyBehavior* behavior = scene_.FindBehavior(id);
    if (!behavior) Fail(place, "no behavior has the id " + Quote(id));
    return *behavior;
  }

  // Reads params, then settings, then unset, and returns them in that order without touching the
  // instance. The id serves only for messages. Both LoadBehaviors and an event's "set" come
  // through here, so a rule added here holds for both.
  std::vector<SceneValue> Values(const Json& b, const std::string& place, HyBehavior& behavior, const std::string& id) {
    std::vector<SceneValue> values;
    // Holds the names seen so far, from all three lists, for the check on "unset" below.
    std::set<std::string> named;
    if (const Json* params = Find(b, "params")) {
      const std::string paramsPlace = Member(place, "params");
      if (!params->is_object()) Fail(paramsPlace, std::string("expected an object, found ") + TypeName(*params));
      for (const auto& [name, value] : params->items()) {
        const std::string valuePlace = Entry(paramsPlace, name);
        const int index = HyBehaviorHost::FindInParameter(behavior, name);
        if (index < 0) {
          // Looked up only to give a better message: a setting put under "params" is told where it
          // belongs. The settings below do the same the other way round.
          const int local = HyBehaviorHost::FindLocal(behavior, name);
          if (local >= 0 &&
              HyParameterSlotHost::IsSetting(HyBehaviorHost::Locals(behavior)[static_cast<std::size_t>(local)]))
            Fail(valuePlace, Quote(name) + " is a setting of " + Quote(id) + "; give it under \"settings\"");
          Fail(valuePlace, "block " + Quote(HyPrototypeHost::GetName(HyBehaviorHost::Prototype(behavior))) +
                               " has no input parameter " + Quote(name));
        }
        values.push_back(Value(value, valuePlace, behavior, false, index));
        named.insert(name);
      }
    }
    if (const Json* settings = Find(b, "settings")) {
      const std::string settingsPlace = Member(place, "settings");
      if (!settings->is_object()) Fail(settingsPlace, std::string("expected an object, found ") + TypeName(*settings));
      for (const auto& [name, value] : settings->items()) {
        const std::string valuePlace = Entry(settingsPlace, name);
        const int index = SettingIndex(behavior, name);
        if (index < 0) {
          if (HyBehaviorHost::FindInParameter(behavior, name) >= 0)
            Fail(valuePlace, Quote(name) + " is an input parameter of " + Quote(id) + "; give it under \"params\"");
          Fail(valuePlace, "block " + Quote(HyPrototypeHost::GetName(HyBehaviorHost::Prototype(behavior))) +
                               " has no setting " + Quote(name));
        }
        // Value would take an object as a "from" link, so settings have to turn it away before the
        // call.
        if (value.is_object()) Fail(valuePlace, "a setting takes a text, not a link to an output");
        values.push_back(Value(value, valuePlace, behavior, true, index));
        named.insert(name);
      }
    }
    if (const Json* unset = Find(b, "unset")) {
      const std::string unsetPlace = Member(place, "unset");
      if (!unset->is_array()) Fail(unsetPlace, std::string("expected an array of names, found ") + TypeName(*unset));
      for (std::size_t i = 0; i < unset->size(); ++i) {
        const std::string itemPlace = Item(unsetPlace, i);
        const std::string name = Text((*unset)[i], itemPlace);
        // Names taken from this list are added as well, so listing one twice under "unset" is also
        // refused.
        if (named.count(name)) Fail(itemPlace, Quote(name) + " is given a value and unset at once");
        SceneValue value;
        value.behavior = &behavior;
        value.kind = SceneValue::Kind::Unset;
        // Input parameters are tried first, so a name that is both an input parameter and a
        // setting means the parameter.
        value.index = HyBehaviorHost::FindInParameter(behavior, name);
        if (value.index < 0) {
          value.setting = true;
          value.index = SettingIndex(behavior, name);
        }
        if (value.index < 0)
          Fail(itemPlace, "block " + Quote(HyPrototypeHost::GetName(HyBehaviorHost::Prototype(behavior))) +
                              " has no input parameter or setting " + Quote(name));
        values.push_back(value);
        named.insert(name);
      }
    }
    return values;
  }

  // The locals hold more than settings, so finding the name is not enough. A local that is no
  // setting gives -1, just as an unknown name does.
  static int SettingIndex(const HyBehavior& behavior, const std::string& name) {
    const int index = HyBehaviorHost::FindLocal(behavior, name);
    if (index < 0 || !HyParameterSlotHost::IsSetting(HyBehaviorHost::Locals(behavior)[static_cast<std::size_t>(index)]))
      return -1;
    return index;
  }

  // Reads one value in either of its two forms, {"from": "id/Name"} or a text. The index must come
  // from the list that the setting flag picks, locals or input parameters, as it is used here
  // without a range check.
  SceneValue Value(const Json& j, const std::string& place, HyBehavior& behavior, bool setting, int index) {
    const HyParameterSlot& slot = setting ? HyBehaviorHost::Locals(behavior)[static_cast<std::size_t>(index)]
                                          : HyBehaviorHost::InParameters(behavior)[static_cast<std::size_t>(index)];
    const HyParameterManager& types = *context_.GetParameterManager();
    // Slots carry only an identifier of their type; the entry found here supplies its kind, its
    // name and the way its text is parsed.
    const HyParameterType* type = HyParameterHost::Find(types, HyParameterSlotHost::Type(slot));
    if (!type) Fail(place, "the parameter's type is not registered with the host");
    SceneValue value;
    value.behavior = &behavior;
    value.setting = setting;
    value.index = index;
    if (j.is_object()) {
      CheckKeys(j, place, {"from"});
      const Json* from = Find(j, "from");
      if (!from) Fail(place, "expected {\"from\": \"id/Output Parameter\"}");
      const auto [id, name] = SplitEnd(*from, Member(place, "from"));
      HyBehavior& source = Behavior(id, Member(place, "from"));
      const int sourceIndex = HyBehaviorHost::FindOutParameter(source, name);
      if (sourceIndex < 0)
        Fail(Member(place, "from"), "behavior " + Quote(id) + " has no output parameter " + Quote(name));
      const HyParameterSlot& out = HyBehaviorHost::OutParameters(source)[static_cast<std::size_t>(sourceIndex)];
      const HyParameterType* outType = HyParameterHost::Find(types, HyParameterSlotHost::Type(out));
      // A camera is a 3D entity, so a camera output may feed an entity input.
      const bool fits = HyParameterSlotHost::Type(out) == HyParameterSlotHost::Type(slot) ||
                        (type->kind == HyValueKind::Entity && outType && outType->kind == HyValueKind::Camera);
      if (!fits)
        Fail(Member(place, "from"), "types differ: " + Quote(HyParameterSlotHost::Name(slot)) + " is " + type->name +
                                        ", " + Quote(name) + " is " +
                                        (outType ? outType->name : std::string("unknown")));
      value.kind = SceneValue::Kind::Source;
      value.source = &source;
      value.sourceIndex = sourceIndex;
      // Only the source and its index are recorded; the value member keeps its default, as there
      // is no text to parse.
      return value;
    }
    // A bare JSON number or true is refused even for a numeric or boolean parameter, because the
    // text goes to the host's own parser for the type.
    if (!j.is_string())
      Fail(place, std::string("expected the value's text (such as \"0:50\" or \"TRUE\"), found ") + TypeName(j));
    std::string error;
    // Lets a text name an object of the scene, which is why the objects must be loaded before the
    // behaviors and events.
    const HyObjectResolver resolve = [this](std::string_view name) { return context_.Scene().Find(name); };
    if (!HyParameterHost::Parse(types, *type, j.get<std::string>(), value.value, error, resolve)) Fail(place, error);
    return value;
  }

  // Takes a single "id/Input" or an array of them; the shared lambda reads both, and only the
  // place shown in messages differs.
  std::vector<SceneTrigger> Triggers(const Json& j, const std::string& place) {
    std::vector<SceneTrigger> triggers;
    const auto one = [&](const Json& item, const std::string& itemPlace) {
      const auto [id, name] = SplitEnd(item, itemPlace);
      HyBehavior& behavior = Behavior(id, itemPlace);
      // The index is checked and dropped, since the trigger is looked up again by name when the
      // event fires. An input that a block adds only while running is therefore refused here.
      if (HyBehaviorHost::FindInput(behavior, name) < 0) Fail(itemPlace, NoTrigger(id, behavior, true, name));
      triggers.push_back({&behavior, name, item.get<std::string>()});
    };
    if (j.is_array()) {
      for (std::size_t i = 0; i < j.size(); ++i) one(j[i], Item(place, i));
    } else {
      one(j, place);
    }
    return triggers;
  }

  // Axes and buttons stay empty optionals when their keys are absent, which keeps "not mentioned"
  // apart from "centred" and "all released".
  static SceneEvent::Joystick Joystick(const Json& j, const std::string& place) {
    CheckKeys(j, place, {"index", "axes", "buttons"});
    SceneEvent::Joystick joystick;
    if (const Json* index = Find(j, "index"))
      joystick.index = Integer(*index, Member(place, "index"), 0, HyInputManager::kJoystickCount - 1);
    if (const Json* axes = Find(j, "axes")) {
      const std::string axesPlace = Member(place, "axes");
      if (!axes->is_array() || axes->empty() || axes->size() > 3) Fail(axesPlace, "expected [x], [x, y] or [x, y, z]");
      // Axes left out of a given list are centred: [0.5] becomes (0.5, 0, 0).
      float a[3] = {0.0f, 0.0f, 0.0f};
      for (std::size_t i = 0; i < axes->size(); ++i) {
        a[i] = Float((*axes)[i], Item(axesPlace, i));
        if (a[i] < -1.0f || a[i] > 1.0f) Fail(Item(axesPlace, i), "an axis is -1 to 1");
      }
      joystick.axes = LuVector{a[0], a[1], a[2]};
    }
    if (const Json* buttons = Find(j, "buttons")) {
      const std::string buttonsPlace = Member(place, "buttons");
      if (!buttons->is_array()) Fail(buttonsPlace, "expected the list of buttons held, such as [1]");
      // Each listed button sets its own bit, so [1, 3] gives 2 + 8 = 10 and a repeated button
      // changes nothing. An empty list gives 0, which releases them all.
      std::uint32_t bits = 0;
      for (std::size_t i = 0; i < buttons->size(); ++i)
        bits |=
            std::uint32_t{1} << Integer((*buttons)[i], Item(buttonsPlace, i), 0, HyInputManager::kJoystickButtons - 1);
      joystick.buttons = bits;
    }
    // Tests whether the keys were given, not what they hold: "buttons": [] is enough.
    if (!joystick.axes && !joystick.buttons) Fail(place, "give \"axes\", \"buttons\" or both");
    return joystick;
  }

  // Both are borrowed and must outlive the loader, which lives for a single call.
  HyHostContext& context_;
  Scene& scene_;
};

}  // namespace

// The loader is a temporary; what it learns for the later calls is left in the scene and the
// context.
void LoadSceneBehaviors(const Json& behaviors, HyHostContext& context, Scene& scene) {
  BehaviorLoader(context, scene).LoadBehaviors(behaviors);
}

void LoadSceneLinks(const Json& links, HyHostContext& context, Scene& scene) {
  BehaviorLoader(context, scene).LoadLinks(links);
}

// Looks for instances whose loop output starts no link. Where an existing link leads is not
// examined. Links may be null, and then every instance with a loop output is reported.
std::vector<std::string> UnlinkedLoopWarnings(const Json* links, const HyHostContext& context, const Scene& scene) {
  std::set<std::string> linked;  // "id/Output" of every link's start
  if (links)
    for (const Json& link : *links) linked.insert(link.at("from").get<std::string>());
  std::vector<std::string> warnings;
  for (const auto& [id, behavior] : scene.behaviors) {
    const std::string& output = context.FactsOf(*behavior).loopOutput;
    // Rebuilds the end as a link would write it: id "count" and output "Loop" give "count/Loop".
    // The comparison is exact, and blocks that name no loop output are passed over.
    if (output.empty() || linked.count(std::string(id).append("/").append(output))) continue;
    std::string warning = HyPrototypeHost::GetName(HyBehaviorHost::Prototype(*behavior));
    warnings.push_back(
        warning.append(" ").append(id).append(" fires ").append(output).append(", which nothing links back"));
  }
  return warnings;
}

void LoadSceneEvents(const Json& events, HyHostContext& context, Scene& scene) {
  BehaviorLoader(context, scene).LoadEvents(events);
}
