// Pictures read and converted by SDL.
#include "platform/pixels/bitmap_decode.h"

#include <SDL.h>

#include <cstring>

namespace plat {

bool DecodeBitmap(std::FILE* file, bool rgb555, DecodedPicture* picture) {
    // SDL is handed the file we opened, never the name: it would open a pipe
    // and wait on it, or a device, as readily as a picture.
    SDL_RWops* stream = SDL_RWFromFP(file, SDL_TRUE);
    if (!stream) {
        std::fclose(file);
        return false;
    }
    SDL_Surface* bmp = SDL_LoadBMP_RW(stream, 1);
    if (!bmp) return false;
    SDL_Surface* converted =
        SDL_ConvertSurfaceFormat(bmp, rgb555 ? SDL_PIXELFORMAT_RGB555 : SDL_PIXELFORMAT_RGB565, 0);
    SDL_FreeSurface(bmp);
    if (!converted) return false;
    bool read = false;
    if (SDL_LockSurface(converted) == 0) {
        picture->width = converted->w;
        picture->height = converted->h;
        const size_t w = size_t(converted->w);
        picture->pixels.resize(w * size_t(converted->h));
        for (int32_t y = 0; y < converted->h; ++y)
            std::memcpy(picture->pixels.data() + size_t(y) * w,
                        static_cast<const uint8_t*>(converted->pixels) + int64_t(y) * converted->pitch, w * 2);
        SDL_UnlockSurface(converted);
        read = true;
    }
    SDL_FreeSurface(converted);
    return read;
}

}  // namespace plat
