/*
 * Builds a software renderer over a one-pixel surface and hands it to a painter, so frames can be
 * drawn and read back without a window. The free SaveScreenshot reads the frame of whichever
 * painter it is given, and the member forwards its own painter to it. It needs a frame texture to
 * exist, so a call before anything was painted fails with a reason.
 */
#include "platform/window/SdlPictureBackend.h"

#include "platform/engine/render/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <stdexcept>

namespace Platform::Window {

SdlPictureBackend::SdlPictureBackend(SdlPainterSettings settings) {
    // The renderer draws into target textures; its own surface is never shown.
    _surface = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_RGBA32);
    if (_surface == nullptr) {
        throw std::runtime_error(std::string("window: cannot make a surface: ") + SDL_GetError());
    }
    _renderer = SDL_CreateSoftwareRenderer(_surface);
    if (_renderer == nullptr) {
        SDL_FreeSurface(_surface);
        throw std::runtime_error(std::string("window: cannot make the software renderer: ") + SDL_GetError());
    }
    _painter = std::make_unique<SdlPainter>(_renderer, std::move(settings));
}

SdlPictureBackend::~SdlPictureBackend() {
    // The painter was given the renderer and the renderer the surface, so teardown runs in the
    // reverse of that order.
    _painter.reset();
    SDL_DestroyRenderer(_renderer);
    SDL_FreeSurface(_surface);
}

bool SdlPictureBackend::SaveScreenshot(const std::string& path, std::string* error) {
    return Platform::Window::SaveScreenshot(*_painter, path, error);
}

bool SaveScreenshot(SdlPainter& painter, const std::string& path, std::string* error) {
    auto fail = [error](std::string why) {
        if (error != nullptr) {
            *error = std::move(why);
        }
        return false;
    };
    SDL_Texture* frame = painter.FrameTexture();
    if (frame == nullptr) {
        return fail("no frame was drawn yet");
    }
    SDL_Surface* picture =
        SDL_CreateRGBSurfaceWithFormat(0, painter.FrameWidth(), painter.FrameHeight(), 32, SDL_PIXELFORMAT_RGBA32);
    if (picture == nullptr) {
        return fail(SDL_GetError());
    }
    SDL_Renderer* renderer = painter.Renderer();
    // SDL reads pixels from the current target, so the frame texture is bound for the read, and
    // the default target comes back even when the read fails.
    SDL_SetRenderTarget(renderer, frame);
    const bool read = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, picture->pixels, picture->pitch) == 0;
    SDL_SetRenderTarget(renderer, nullptr);
    const bool saved = read && IMG_SavePNG(picture, path.c_str()) == 0;
    // The message is copied at once, because later SDL calls may replace it.
    std::string why = saved ? std::string() : std::string(SDL_GetError());
    SDL_FreeSurface(picture);
    return saved || fail("cannot write " + path + ": " + why);
}

}  // namespace Platform::Window
