#pragma once
// Our windows under X when another client destroys them (a window manager's kill, `xdotool
// windowclose`): X then reports errors on requests naming them, which Xlib's default handler
// answers by ending the process. Errors naming a watched window mark it gone instead, and so does
// its DestroyNotify event; the backend then ends as a closed window does. Other errors go on to
// the handler that was there before. Kept apart so that X's macros reach no other file.

namespace Platform::Window::X11Watch {

// Watches `window` (an X window id); installs the handler once.
void Watch(unsigned long window);
// Whether an error or a DestroyNotify said the window is gone.
bool Gone(unsigned long window);
// Whether `event` (an XEvent*) says `window` was destroyed; marks it gone when it does.
bool TakeDestroyNotify(const void* event, unsigned long window);

}  // namespace Platform::Window::X11Watch
