/*
 * Turns SDL events into changes of the overlay's choice and the director's overview; true tells
 * the caller the event is used up. The two keys work whatever is shown, the mouse while the
 * director's view does.
 */
#include "player/render/OverlayControls.h"

#include <SDL2/SDL.h>

#include "player/render/PictureOverlay.h"

bool OverlayControls::TakeEvent(const SDL_Event& event) {
  OverlayChoice& choice = overlay_.Choice();
  if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
    const SDL_Scancode code = event.key.keysym.scancode;
    if (code != SDL_SCANCODE_F2 && code != SDL_SCANCODE_F3) return false;
    // A held key repeats its key-down: repeats and the key-up are taken but flip nothing.
    if (event.type == SDL_KEYDOWN && !event.key.repeat) {
      bool& shown = code == SDL_SCANCODE_F2 ? choice.director : choice.guides;
      shown = !shown;
      // With the view hidden a button-up is not seen here, so a drag left on would outlast it.
      dragging_ = false;
    }
    return true;
  }
  if (!choice.director) return false;
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.button == SDL_BUTTON_MIDDLE) overlay_.Director().Reset();
      else dragging_ = true;
      return true;
    case SDL_MOUSEBUTTONUP: dragging_ = false; return true;
    case SDL_MOUSEMOTION:
      if (dragging_)
        overlay_.Director().Orbit(static_cast<float>(event.motion.xrel), static_cast<float>(event.motion.yrel));
      return true;
    case SDL_MOUSEWHEEL: {
      float notches = event.wheel.preciseY;
      if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
      overlay_.Director().Zoom(notches);
      return true;
    }
    default: return false;
  }
}
