#pragma once

// sdl_tests is linked with SDL_LockTexture and SDL_CreateTexture wrapped: while a test sets these,
// the calls our code makes fail as they do when the renderer runs out of memory.
namespace failing_textures {

extern bool locks;
extern bool creation;

}  // namespace failing_textures
