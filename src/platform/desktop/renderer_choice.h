// Which way presents the picture: SDL's renderer where a graphics card draws
// for it, the game's own scaling where it would draw on the processor (as a
// software OpenGL does), and whatever SDL_RENDER_DRIVER asks for as asked.
// Never included outside src/platform.
#pragma once
#include <SDL.h>

#include <cstddef>

namespace plat {

// A renderer for the window, or null for the game's own scaling; `way` gets
// one line saying which and why: the renderer's name (or "own") first.
SDL_Renderer* ChooseRenderer(SDL_Window* window, Uint32 flags, char* way, size_t waySize);

// What an OpenGL renderer's driver calls itself: the processor's drivers by
// their names (llvmpipe, softpipe, swrast, SwiftShader, GDI Generic...).
bool DrawsOnProcessor(const char* device);

// For tests on a machine without a graphics card: act as if one were there,
// so that the renderer is made and its driver asked, as on a machine with one.
void AssumeGraphicsDevice(bool assume);

}  // namespace plat
