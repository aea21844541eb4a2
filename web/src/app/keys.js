// The host's name of the key a KeyboardEvent pressed, by its position on the
// keyboard (event.code), so a key is the same DirectInput scan code whatever
// the layout. The names are the host's first name for each scan code.

const named = {
  Escape: 'Escape', Minus: '-', Equal: '=', Backspace: 'Backspace', Tab: 'Tab', BracketLeft: '[',
  BracketRight: ']', Enter: 'Enter', ControlLeft: 'Left Ctrl', Semicolon: ';', Quote: "'", Backquote: '`',
  ShiftLeft: 'Left Shift', Backslash: '\\', Comma: ',', Period: '.', Slash: '/', ShiftRight: 'Right Shift',
  NumpadMultiply: 'Numpad *', AltLeft: 'Left Alt', Space: 'Space', CapsLock: 'Caps Lock', NumLock: 'Num Lock',
  ScrollLock: 'Scroll Lock', NumpadSubtract: 'Numpad -', NumpadAdd: 'Numpad +', NumpadDecimal: 'Numpad .',
  NumpadEnter: 'Numpad Enter', ControlRight: 'Right Ctrl', NumpadDivide: 'Numpad /', AltRight: 'Right Alt',
  Pause: 'Pause', Home: 'Home', ArrowUp: 'Up Arrow', PageUp: 'PREVIOUS', ArrowLeft: 'Left Arrow',
  ArrowRight: 'Right Arrow', End: 'End', ArrowDown: 'Down Arrow', PageDown: 'NEXT', Insert: 'Insert', Delete: 'Delete',
};

// Null for a key the host has no name for (it could not be read by a block).
export function keyName(code) {
  if (named[code]) return named[code];
  let m = /^Key([A-Z])$/.exec(code);
  if (m) return m[1];
  m = /^Digit([0-9])$/.exec(code);
  if (m) return m[1];
  m = /^Numpad([0-9])$/.exec(code);
  if (m) return `Numpad ${m[1]}`;
  m = /^F([1-9]|1[0-2])$/.exec(code);
  if (m) return code;
  return null;
}
