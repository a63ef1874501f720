/*
 * Brings up the real client engine with an offscreen window and a dummy sound device, and takes it
 * down again. Start-up goes from window and devices through depth surface and start state to fonts
 * and pictures; shutdown releases pictures and fonts before the application. The two fonts are
 * globals shared with the client's code, which is why they are set here and cleared afterwards.
 */
#include "bench/client_engine.h"

#include <cstdio>
#include <cstdlib>

#include "client/shell/scene.h"
#include "client/ui/ui_resources.h"
#include "common/text/text_table.h"
#include "engine/app/application.h"
#include "engine/font/font.h"
#include "engine/font/font_buffer.h"
#include "engine/font/font_sprite.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/surface.h"

namespace skarn::bench {

using client::hudFont;
using client::textFont;
using engine::CApplication;

bool BringUpClientEngine(int width, int height) {
    // SDL looks at these variables when it starts its drivers, so they precede window creation;
    // the final 1 replaces values already in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    CApplication::SetScreenSize(width, height);
    CApplication::SetWindowed(true);
    CApplication::SetDevices(engine::DeviceFlags::kGraphics | engine::DeviceFlags::kInput);
    if (!CApplication::CreateWindowAndDevices()) {
        std::fprintf(stderr, "no OpenGL 3.3 core context on the offscreen video driver\n");
        return false;
    }
    engine::CSurface::CreateDepthStencil(width, height)->SetDepthStencil();
    engine::CGraphics::SetClientStartState();
    engine::CFontBuffer* characters = engine::CFontBuffer::Create(text::kDigitsFontCharacters.c_str());
    hudFont = engine::CFontSprite::Create(characters, 256, false, "MS Gothic", 14, false);
    characters->Release();
    textFont = engine::CFont::Create("MS Gothic", 16, false, false);
    client::CreateUiResources(SKARN_BIN_DIR "/img/ui.bmp");
    return true;
}

void ShutDownClientEngine() {
    client::ReleaseUiResources();
    textFont->Release();
    textFont = nullptr;
    hudFont->Release();
    hudFont = nullptr;
    CApplication::Shutdown();
}

}  // namespace skarn::bench
